/* The C API as a C program sees it: built from mirano.h alone and linked
 * with -lmirano through pkg-config against an installed library. Every
 * check compares the library with the console program run on the same
 * command line in a directory of its own.
 *
 * Usage: c_api_test GROUP CONSOLE RECORDING
 *   GROUP      pages, statuses, samples, levels, threads or arguments
 *   CONSOLE    the console program
 *   RECORDING  a 16-bit mono WAV file (copied into the scratch directory)
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mirano.h>

/* The library's process under the leak checker: fontconfig keeps memory of
 * its configuration that it can no longer reach. */
const char* __lsan_default_suppressions(void)
{
    return "leak:libfontconfig.so\n";
}

static const char* console;
static int failures;

static void fail(const char* what, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stdout, "FAIL %s: ", what);
    vfprintf(stdout, format, args);
    fputc('\n', stdout);
    va_end(args);
    ++failures;
}

/* ------------------------------------------------------------ bytes */

typedef struct bytes {
    char* data;
    size_t size;
} bytes;

static void append(bytes* b, const char* data, size_t size)
{
    b->data = realloc(b->data, b->size + size + 1);
    memcpy(b->data + b->size, data, size);
    b->size += size;
    b->data[b->size] = '\0';
}

static void clear(bytes* b)
{
    free(b->data);
    b->data = NULL;
    b->size = 0;
}

static bytes read_whole(const char* path)
{
    bytes b = {NULL, 0};
    FILE* f = fopen(path, "rb");
    if (f == NULL)
        return b;
    char chunk[65536];
    size_t n;
    append(&b, "", 0);
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        append(&b, chunk, n);
    fclose(f);
    return b;
}

static int same_bytes(const bytes* a, const void* data, size_t size)
{
    return a->size == size && (size == 0 || memcmp(a->data, data, size) == 0);
}


/* The messages a callback was given, each call checked to be whole lines. */
typedef struct messages {
    bytes text;
    int broken;
} messages;

static void collect(void* user, const char* text, size_t length)
{
    messages* m = user;
    if (length == 0 || text[length - 1] != '\n' || memchr(text, '\n', length) != text + length - 1)
        m->broken = 1;
    append(&m->text, text, length);
}

/* ------------------------------------------------------------ directories */

static char scratch[4096];

/* A fresh directory under the scratch directory; its path in out. */
static void fresh_dir(char* out, size_t size, const char* name)
{
    snprintf(out, size, "%s/%s", scratch, name);
    mkdir(out, 0700);
}

/* The names of the files in dir, one a line, sorted. */
static int compare_names(const void* a, const void* b)
{
    return strcmp(*(char* const*)a, *(char* const*)b);
}

static size_t list_dir(const char* dir, char** names, size_t capacity)
{
    DIR* d = opendir(dir);
    size_t n = 0;
    struct dirent* e;
    while (d != NULL && (e = readdir(d)) != NULL)
        if (e->d_name[0] != '.' && n < capacity)
            names[n++] = strdup(e->d_name);
    if (d != NULL)
        closedir(d);
    qsort(names, n, sizeof *names, compare_names);
    return n;
}

static void free_names(char** names, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        free(names[i]);
}

/* ------------------------------------------------------------ runs */

static int count_words(const char* const* argv)
{
    int n = 0;
    while (argv[n] != NULL)
        ++n;
    return n;
}

/* The console program on argv (argv[0] ignored) in dir: its status, its
 * standard output and its standard error. */
static int run_console(const char* dir, const char* const* argv, bytes* out, bytes* err)
{
    char out_path[4200], err_path[4200];
    snprintf(out_path, sizeof out_path, "%s.stdout", dir);
    snprintf(err_path, sizeof err_path, "%s.stderr", dir);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int none = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || none < 0 || chdir(dir) != 0)
            _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        dup2(none, 0);
        int n = count_words(argv);
        char** words = calloc((size_t)n + 1, sizeof *words);
        words[0] = (char*)console;
        for (int i = 1; i < n; ++i)
            words[i] = (char*)argv[i];
        execv(console, words);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *out = read_whole(out_path);
    *err = read_whole(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

/* Standard error of this process caught in a file while the library runs,
 * so that anything the library writes there is seen. */
typedef struct caught_stderr {
    int saved;
    char path[4200];
} caught_stderr;

static void catch_stderr(caught_stderr* c)
{
    snprintf(c->path, sizeof c->path, "%s/library.stderr", scratch);
    fflush(stderr);
    c->saved = dup(2);
    int fd = open(c->path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
}

static bytes release_stderr(caught_stderr* c)
{
    fflush(stderr);
    dup2(c->saved, 2);
    close(c->saved);
    return read_whole(c->path);
}

/* ------------------------------------------------------------ pages */

/* Every device kind, one file or one a page, standard output, and the CSV
 * files beside the page. The recording is word "../speech.wav" in both
 * runs, so the page titles agree. */
static const struct {
    const char* name;
    const char* argv[10];
} device_cases[] = {
    {"screen PNG under its default name", {"mirano", "../speech.wav"}},
    {"screen PNG, a file a page", {"mirano", "tpage=2", "-o", "page.png", "../speech.wav"}},
    {"PostScript", {"mirano", "-Pps", "-o", "out.ps", "../speech.wav"}},
    {"PostScript on standard output", {"mirano", "-Pps", "../speech.wav"}},
    {"LaserJet", {"mirano", "-Plj", "-o", "out.pcl", "../speech.wav"}},
    {"impress", {"mirano", "-Pip", "-o", "out.imp", "../speech.wav"}},
    {"EMF, a file a page", {"mirano", "tpage=3", "-Pemf", "-o", "out.emf", "../speech.wav"}},
    {"PDF", {"mirano", "-Ppdf", "-o", "out.pdf", "../speech.wav"}},
    {"PDF fitted to a figure size", {"mirano", "-Ppdf", "--figsize=4x3", "-o", "fig.pdf", "../speech.wav"}},
    {"SVG, a file a page", {"mirano", "tpage=2", "-Psvg", "-o", "out.svg", "../speech.wav"}},
    {"EPS figure", {"mirano", "-Peps", "-o", "out.eps", "../speech.wav"}},
    {"PNG figure", {"mirano", "-Ppng", "--dpi=50", "-o", "out.png", "../speech.wav"}},
    {"tracks and bands CSV",
     {"mirano", "-Pps", "-o", "out.ps", "--tracks=tracks.csv", "--bands=bands.csv", "../speech.wav"}},
};

/* The file of the library's run that stands for name, or NULL. */
static const mirano_file* find_file(const mirano_files* files, const char* name)
{
    for (size_t i = 0; i < files->count; ++i)
        if (strcmp(files->files[i].name, name) == 0)
            return &files->files[i];
    return NULL;
}

static void check_pages(void)
{
    mirano_engine* eng = mirano_create();
    for (size_t k = 0; k < sizeof device_cases / sizeof device_cases[0]; ++k) {
        const char* what = device_cases[k].name;
        const char* const* argv = device_cases[k].argv;
        char cdir[4200], mdir[4200], here[4200];
        char label[32];
        snprintf(label, sizeof label, "console-%zu", k);
        fresh_dir(cdir, sizeof cdir, label);
        snprintf(label, sizeof label, "library-%zu", k);
        fresh_dir(mdir, sizeof mdir, label);
        bytes out, err;
        const int console_status = run_console(cdir, argv, &out, &err);

        messages got = {{NULL, 0}, 0};
        mirano_set_messages(eng, collect, &got);
        mirano_files files;
        caught_stderr caught;
        if (getcwd(here, sizeof here) == NULL || chdir(mdir) != 0)
            abort();
        catch_stderr(&caught);
        const int status = mirano_plot_memory(eng, count_words(argv), argv, &files);
        bytes leaked = release_stderr(&caught);
        if (chdir(here) != 0)
            abort();

        if (status != console_status)
            fail(what, "status %d, the console program's %d", status, console_status);
        if (got.text.size == 0 || !same_bytes(&err, got.text.data, got.text.size))
            fail(what, "messages differ:\n%s---\n%s", got.text.data ? got.text.data : "", err.data);
        if (got.broken)
            fail(what, "a message call was not one whole line");
        if (leaked.size != 0)
            fail(what, "the library wrote to standard error: %s", leaked.data);
        char* names[64];
        size_t n = list_dir(mdir, names, 64);
        if (n != 0)
            fail(what, "the library wrote %s to disk", names[0]);
        free_names(names, n);

        /* Every file the console wrote, byte for byte, and no other. */
        n = list_dir(cdir, names, 64);
        size_t expected = n + (out.size > 0 ? 1 : 0);
        if (files.count != expected || expected == 0)
            fail(what, "%zu files kept, the console program wrote %zu", files.count, expected);
        for (size_t i = 0; i < n; ++i) {
            char path[8400];
            snprintf(path, sizeof path, "%s/%s", cdir, names[i]);
            bytes page = read_whole(path);
            const mirano_file* kept = find_file(&files, names[i]);
            if (kept == NULL)
                fail(what, "no %s kept", names[i]);
            else if (!same_bytes(&page, kept->data, kept->size))
                fail(what, "%s differs (%zu bytes, the console's %zu)", names[i], kept->size, page.size);
            clear(&page);
        }
        if (out.size > 0) {
            const mirano_file* kept = find_file(&files, "-");
            if (kept == NULL || !same_bytes(&out, kept->data, kept->size))
                fail(what, "standard output's page differs or is missing");
        }
        free_names(names, n);
        mirano_free_files(&files);
        if (files.count != 0 || files.files != NULL)
            fail(what, "mirano_free_files leaves the list set");
        clear(&out);
        clear(&err);
        clear(&leaked);
        clear(&got.text);
    }
    mirano_destroy(eng);
}

/* ------------------------------------------------------------ statuses */

static const struct {
    const char* name;
    int status;
    const char* argv[8];
} status_cases[] = {
    {"a sound run", 0, {"mirano", "-o", "page.png", "../speech.wav"}},
    {"the usage text", 0, {"mirano"}},
    {"a file that is not there", 2, {"mirano", "-o", "page.png", "../missing.wav"}},
    {"an unknown long option", 2, {"mirano", "--no-such-option", "../speech.wav"}},
    {"a plot the set-up refuses", 2, {"mirano", "mfft=8", "bandwidth=10", "-o", "page.png", "../speech.wav"}},
    {"an output that cannot be made", 1, {"mirano", "-Pps", "-o", "no/such/dir/out.ps", "../speech.wav"}},
};

static void check_statuses(void)
{
    mirano_engine* eng = mirano_create();
    for (size_t k = 0; k < sizeof status_cases / sizeof status_cases[0]; ++k) {
        const char* what = status_cases[k].name;
        const char* const* argv = status_cases[k].argv;
        char cdir[4200], mdir[4200], here[4200], label[32];
        snprintf(label, sizeof label, "status-console-%zu", k);
        fresh_dir(cdir, sizeof cdir, label);
        snprintf(label, sizeof label, "status-library-%zu", k);
        fresh_dir(mdir, sizeof mdir, label);
        bytes out, err;
        const int console_status = run_console(cdir, argv, &out, &err);

        /* mirano_run writes its files as the console program does. */
        messages got = {{NULL, 0}, 0};
        mirano_set_messages(eng, collect, &got);
        caught_stderr caught;
        if (getcwd(here, sizeof here) == NULL || chdir(mdir) != 0)
            abort();
        catch_stderr(&caught);
        const int status = mirano_run(eng, count_words(argv), argv);
        bytes leaked = release_stderr(&caught);
        if (chdir(here) != 0)
            abort();
        /* Kept in memory, the run ends alike and says the same. */
        messages kept = {{NULL, 0}, 0};
        mirano_set_messages(eng, collect, &kept);
        mirano_files files;
        if (chdir(mdir) != 0)
            abort();
        const int memory_status = mirano_plot_memory(eng, count_words(argv), argv, &files);
        if (chdir(here) != 0)
            abort();
        mirano_free_files(&files);
        if (memory_status != console_status || !same_bytes(&err, kept.text.data, kept.text.size))
            fail(what, "kept in memory: status %d, the console program's %d; messages:\n%s", memory_status,
                 console_status, kept.text.data ? kept.text.data : "");
        clear(&kept.text);
        if (console_status != status_cases[k].status)
            fail(what, "the console program ends with %d, not %d", console_status, status_cases[k].status);
        if (status != console_status)
            fail(what, "status %d, the console program's %d", status, console_status);
        if (!same_bytes(&err, got.text.data, got.text.size))
            fail(what, "messages differ:\n%s---\n%s", got.text.data ? got.text.data : "", err.data);
        if (leaked.size != 0)
            fail(what, "the library wrote to standard error: %s", leaked.data);
        char *cnames[16], *mnames[16];
        size_t cn = list_dir(cdir, cnames, 16), mn = list_dir(mdir, mnames, 16);
        if (cn != mn)
            fail(what, "%zu files written, the console program wrote %zu", mn, cn);
        for (size_t i = 0; i < cn && i < mn; ++i) {
            char a[8400], b[8400];
            snprintf(a, sizeof a, "%s/%s", cdir, cnames[i]);
            snprintf(b, sizeof b, "%s/%s", mdir, mnames[i]);
            bytes x = read_whole(a), y = read_whole(b);
            if (strcmp(cnames[i], mnames[i]) != 0 || !same_bytes(&x, y.data, y.size))
                fail(what, "%s differs from the console's %s", mnames[i], cnames[i]);
            clear(&x);
            clear(&y);
        }
        free_names(cnames, cn);
        free_names(mnames, mn);
        clear(&out);
        clear(&err);
        clear(&leaked);
        clear(&got.text);
    }
    mirano_destroy(eng);
}

/* ------------------------------------------------------------ samples */

static void check_samples(const char* recording)
{
    mirano_engine* eng = mirano_create();
    messages got = {{NULL, 0}, 0};
    mirano_set_messages(eng, collect, &got);
    int16_t* samples = NULL;
    size_t count = 0;
    double rate = 0;
    if (mirano_read(eng, recording, 0, NULL, &samples, &count, &rate) != 0 || count == 0 || rate != 16000)
        fail("read", "%zu samples at %g Hz from %s", count, rate, recording);
    int16_t* missing = NULL;
    size_t missing_count = 1;
    double missing_rate = 1;
    if (mirano_read(eng, "no-such-file.wav", 0, NULL, &missing, &missing_count, &missing_rate) != 2 ||
        missing != NULL || missing_count != 0)
        fail("read", "a file that is not there is not status 2 with nothing read");
    if (strstr(got.text.data, "no-such-file.wav") == NULL)
        fail("read", "no message names the file that is not there");

    /* The console program plots the WAV file as speech.wav; the library the
     * same samples under that name, in a directory that has no such file. */
    char cdir[4200], mdir[4200], here[4200], link_path[4300];
    fresh_dir(cdir, sizeof cdir, "samples-console");
    fresh_dir(mdir, sizeof mdir, "samples-library");
    snprintf(link_path, sizeof link_path, "%s/speech.wav", cdir);
    if (symlink(recording, link_path) != 0)
        fail("samples", "cannot link the recording");
    const char* argv[] = {"mirano", "-o", "page.png", "speech.wav", NULL};
    bytes out, err;
    if (run_console(cdir, argv, &out, &err) != 0)
        fail("samples", "the console program failed: %s", err.data);
    char page_path[4300];
    snprintf(page_path, sizeof page_path, "%s/page.png", cdir);
    bytes page = read_whole(page_path);

    if (mirano_set_samples(eng, "speech.wav", samples, count, rate) != 0)
        fail("samples", "mirano_set_samples refused the samples");
    mirano_free(samples);  // the engine keeps a copy
    if (getcwd(here, sizeof here) == NULL || chdir(mdir) != 0)
        abort();
    mirano_files files;
    const int status = mirano_plot_memory(eng, 4, argv, &files);
    const mirano_file* kept = find_file(&files, "page.png");
    if (status != 0 || kept == NULL || !same_bytes(&page, kept->data, kept->size))
        fail("samples", "the page of the samples differs from the WAV file's (status %d)", status);
    mirano_free_files(&files);

    /* Cleared, the name is a file again, and there is none. */
    mirano_set_samples(eng, NULL, NULL, 0, 0);
    if (mirano_plot_memory(eng, 4, argv, &files) != 2)
        fail("samples", "a run after the samples were cleared still finds them");
    mirano_free_files(&files);
    if (chdir(here) != 0)
        abort();
    clear(&page);
    clear(&out);
    clear(&err);
    clear(&got.text);
    mirano_destroy(eng);
}

/* ------------------------------------------------------------ levels */

/* The number after key in the messages, or -1. */
static double number_after(const char* text, const char* key)
{
    const char* at = text != NULL ? strstr(text, key) : NULL;
    return at != NULL ? strtod(at + strlen(key), NULL) : -1;
}

enum { sine_rate = 16000, sine_seconds = 2 };
static const double tone = 2000.0, amplitude = 32767.0;

/* The levels of a run on the sine, checked against the page's own summary
 * of its set-up and against the sine's level, gain times its amplitude. */
static void check_sine_levels(mirano_engine* eng, const char* what, int argc, const char* const* argv,
                              double gain)
{
    messages got = {{NULL, 0}, 0};
    mirano_set_messages(eng, collect, &got);
    mirano_levels lv;
    if (mirano_spectrogram(eng, argc, argv, &lv) != 0 || lv.frames < 2 || lv.bins < 2) {
        fail(what, "no levels: %s", got.text.data);
        clear(&got.text);
        return;
    }
    const double width = number_after(got.text.data, "window width  =");
    const double fft = number_after(got.text.data, "FFT width     =");
    const double f_low = number_after(got.text.data, "frequency range from");
    const char* range = strstr(got.text.data, "frequency range from");
    const double f_high = number_after(range, " to ");
    if (lv.window_width != (int)width || lv.fft_width != (int)fft || lv.rate != sine_rate)
        fail(what, "W %d N %d at %g Hz, the page's W %g N %g", lv.window_width, lv.fft_width, lv.rate, width,
             fft);
    const double df = (double)sine_rate / lv.fft_width;
    if (lv.frequencies[0] != f_low || fabs(lv.bins * df - (f_high - f_low)) > 1e-6)
        fail(what, "%zu bins from %g Hz; the page shows %g to %g Hz", lv.bins, lv.frequencies[0], f_low,
             f_high);
    for (size_t b = 1; b < lv.bins; ++b)
        if (fabs(lv.frequencies[b] - lv.frequencies[b - 1] - df) > 1e-6)
            fail(what, "bin %zu is not %g Hz above the one before", b, df);

    /* Frames from the start, a whole-sample step apart (within one sample
     * of the mean), over the whole recording. */
    const double step = (lv.times[lv.frames - 1] - lv.times[0]) / (double)(lv.frames - 1);
    if (lv.times[0] != 0)
        fail(what, "the first frame is centred at %g s", lv.times[0]);
    for (size_t f = 1; f < lv.frames; ++f) {
        const double d = lv.times[f] - lv.times[f - 1];
        const double k = lv.times[f] * sine_rate;
        if (fabs(d - step) > 1.0 / sine_rate + 1e-9 || fabs(k - (double)lrint(k)) > 1e-6)
            fail(what, "frame %zu at %g s is no whole-sample step after the one before", f, lv.times[f]);
    }
    if (fabs(lv.times[lv.frames - 1] + step - sine_seconds) > step)
        fail(what, "%zu frames of %g s do not cover %d s", lv.frames, step, (int)sine_seconds);

    /* At a bin's centre the sine reads its level re full scale. */
    const size_t peak_bin = (size_t)lrint((tone - lv.frequencies[0]) / df);
    const size_t quiet_bin = (size_t)lrint((tone + 3000 - lv.frequencies[0]) / df);
    const double expected = 20 * log10(gain * amplitude / 32768.0);
    for (size_t f = lv.frames / 4; f < 3 * lv.frames / 4; ++f) {
        const float peak = lv.levels[f * lv.bins + peak_bin];
        if (fabs(peak - expected) > 0.03)
            fail(what, "frame %zu: the sine reads %.3f dB, not %.3f dB", f, peak, expected);
        if (lv.levels[f * lv.bins + quiet_bin] > expected - 40)
            fail(what, "frame %zu: 3000 Hz away the sine still reads %.1f dB", f,
                 lv.levels[f * lv.bins + quiet_bin]);
    }
    mirano_free_levels(&lv);
    if (lv.levels != NULL || lv.frames != 0)
        fail(what, "mirano_free_levels leaves the levels set");
    clear(&got.text);
}

static void check_levels(void)
{
    static int16_t sine[sine_rate * sine_seconds];
    for (int i = 0; i < sine_rate * sine_seconds; ++i)
        sine[i] = (int16_t)lrint(amplitude * sin(2 * M_PI * tone * i / sine_rate));
    mirano_engine* eng = mirano_create();
    mirano_set_samples(eng, "sine", sine, sine_rate * sine_seconds, sine_rate);
    /* The first difference (the default emphasis) scales a sine by
     * 2 sin(pi f / fs). */
    const struct {
        const char* name;
        const char* argv[4];
        double gain;
    } cases[] = {
        {"levels with the first difference", {"mirano", "sine"}, 2 * sin(M_PI * tone / sine_rate)},
        {"levels without emphasis", {"mirano", "hfemph=0", "sine"}, 1},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
        check_sine_levels(eng, cases[k].name, count_words(cases[k].argv), cases[k].argv, cases[k].gain);

    /* A run that draws no spectrogram has no levels to give. */
    messages got = {{NULL, 0}, 0};
    mirano_set_messages(eng, collect, &got);
    const char* none[] = {"mirano", "prspec=0", "sine", NULL};
    mirano_levels lv;
    if (mirano_spectrogram(eng, 3, none, &lv) != 2 || lv.frames != 0 || lv.levels != NULL)
        fail("levels", "a run without a spectrogram is not status 2 with no levels");
    if (strstr(got.text.data ? got.text.data : "", "no spectrogram") == NULL)
        fail("levels", "no message says there was no spectrogram");
    clear(&got.text);
    mirano_destroy(eng);
}

/* ------------------------------------------------------------ threads */

typedef struct thread_run {
    mirano_files files;
    int status;
} thread_run;

static void discard(void* user, const char* text, size_t length)
{
    (void)user;
    (void)text;
    (void)length;
}

static void* plot_on_thread(void* arg)
{
    thread_run* run = arg;
    const char* argv[] = {"mirano", "-Ppdf", "-o", "out.pdf", "-c", "../speech.wav"};
    mirano_engine* eng = mirano_create();
    mirano_set_messages(eng, discard, NULL);
    run->status = mirano_plot_memory(eng, 6, argv, &run->files);
    mirano_destroy(eng);
    return NULL;
}

static void check_threads(void)
{
    char dir[4200];
    fresh_dir(dir, sizeof dir, "threads");
    if (chdir(dir) != 0)
        abort();
    thread_run alone, runs[2];
    plot_on_thread(&alone);
    pthread_t threads[2];
    for (int i = 0; i < 2; ++i)
        pthread_create(&threads[i], NULL, plot_on_thread, &runs[i]);
    for (int i = 0; i < 2; ++i)
        pthread_join(threads[i], NULL);
    if (alone.status != 0 || alone.files.count != 1)
        fail("threads", "the run alone: status %d, %zu files", alone.status, alone.files.count);
    for (int i = 0; i < 2; ++i) {
        const mirano_file* a = &alone.files.files[0];
        const mirano_file* b = runs[i].files.count == 1 ? &runs[i].files.files[0] : NULL;
        if (runs[i].status != 0 || b == NULL || a->size != b->size || memcmp(a->data, b->data, a->size) != 0)
            fail("threads", "thread %d's page differs from the run alone", i);
        mirano_free_files(&runs[i].files);
    }
    mirano_free_files(&alone.files);
}

/* ------------------------------------------------------------ arguments */

static void check_arguments(void)
{
    const char* argv[] = {"mirano", "../speech.wav", NULL};
    const char* holed[] = {"mirano", NULL, "../speech.wav"};
    mirano_engine* eng = mirano_create();
    mirano_files files = {(mirano_file*)1, 7};
    mirano_levels lv;
    int16_t* samples;
    size_t count;
    double rate;
    const struct {
        const char* name;
        int status;
    } calls[] = {
        {"run without an engine", mirano_run(NULL, 2, argv)},
        {"run without a vector", mirano_run(eng, 2, NULL)},
        {"run of no words", mirano_run(eng, 0, argv)},
        {"run of a vector with a hole", mirano_run(eng, 3, holed)},
        {"plot without an engine", mirano_plot_memory(NULL, 2, argv, &files)},
        {"plot without a vector", mirano_plot_memory(eng, 2, NULL, &files)},
        {"plot without a list", mirano_plot_memory(eng, 2, argv, NULL)},
        {"levels without an engine", mirano_spectrogram(NULL, 2, argv, &lv)},
        {"levels without a vector", mirano_spectrogram(eng, 2, NULL, &lv)},
        {"read without an engine", mirano_read(NULL, "x.wav", 0, NULL, &samples, &count, &rate)},
        {"read without a path", mirano_read(eng, NULL, 0, NULL, &samples, &count, &rate)},
        {"read without its outputs", mirano_read(eng, "x.wav", 0, NULL, NULL, NULL, NULL)},
        {"read with words but no vector", mirano_read(eng, "x.wav", 2, NULL, &samples, &count, &rate)},
        {"samples without an engine", mirano_set_samples(NULL, "x", (const int16_t*)argv, 1, 8000)},
        {"samples without a name", mirano_set_samples(eng, NULL, (const int16_t*)argv, 1, 8000)},
        {"samples at no rate", mirano_set_samples(eng, "x", (const int16_t*)argv, 1, 0)},
        {"samples at a rate not a number", mirano_set_samples(eng, "x", (const int16_t*)argv, 1, NAN)},
        {"samples at an infinite rate", mirano_set_samples(eng, "x", (const int16_t*)argv, 1, INFINITY)},
        {"a count of no samples", mirano_set_samples(eng, "x", NULL, 5, 8000)},
    };
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i)
        if (calls[i].status != 1)
            fail("arguments", "%s returns %d, not 1", calls[i].name, calls[i].status);
    if (files.files != NULL || files.count != 0)
        fail("arguments", "a refused plot leaves the list set");
    mirano_free_files(NULL);
    mirano_free_levels(NULL);
    mirano_free(NULL);
    mirano_set_messages(NULL, NULL, NULL);
    mirano_destroy(NULL);
    mirano_destroy(eng);

    /* The version and the reference text agree with the console program. */
    bytes out, err;
    char dir[4200];
    fresh_dir(dir, sizeof dir, "help");
    const char* help[] = {"mirano", "--help", NULL};
    run_console(dir, help, &out, &err);
    if (strstr(out.data, mirano_version()) == NULL)
        fail("version", "%s is not the console program's version", mirano_version());
    const char* text = mirano_parameter_help();
    const char* parameters = strstr(out.data, "\nparameters:\n");
    if (text == NULL || parameters == NULL)
        fail("help", "no reference text");
    else {
        /* Each parameter --help lists starts a line of the reference text. */
        char* copy = strdup(parameters + strlen("\nparameters:\n"));
        for (char* line = strtok(copy, "\n"); line != NULL; line = strtok(NULL, "\n")) {
            char form[128], key[140];
            if (sscanf(line, " %127s", form) != 1)
                continue;
            snprintf(key, sizeof key, "%s  ", form);
            if (strncmp(text, key, strlen(key)) != 0 && strstr(text, key) == NULL)
                fail("help", "the reference text lacks %s", form);
        }
        free(copy);
        if (strstr(text, "--help  print this text\n") == NULL)
            fail("help", "the reference text lacks the long options");
    }
    clear(&out);
    clear(&err);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: c_api_test GROUP CONSOLE RECORDING\n");
        return 2;
    }
    console = argv[2];
    /* Both programs date their pages alike. */
    setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
    unsetenv("MIRANO");
    snprintf(scratch, sizeof scratch, "%s/c-api-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
    if (mkdtemp(scratch) == NULL)
        return 2;
    char recording[4300];
    snprintf(recording, sizeof recording, "%s/speech.wav", scratch);
    bytes wav = read_whole(argv[3]);
    FILE* copy = fopen(recording, "wb");
    if (wav.size == 0 || copy == NULL || fwrite(wav.data, 1, wav.size, copy) != wav.size || fclose(copy) != 0)
        return 2;
    clear(&wav);
    char here[4200];
    if (getcwd(here, sizeof here) == NULL || chdir(scratch) != 0)
        return 2;

    const char* group = argv[1];
    if (strcmp(group, "pages") == 0)
        check_pages();
    else if (strcmp(group, "statuses") == 0)
        check_statuses();
    else if (strcmp(group, "samples") == 0)
        check_samples(recording);
    else if (strcmp(group, "levels") == 0)
        check_levels();
    else if (strcmp(group, "threads") == 0)
        check_threads();
    else if (strcmp(group, "arguments") == 0)
        check_arguments();
    else {
        fprintf(stderr, "c_api_test: no group %s\n", group);
        return 2;
    }
    if (chdir(here) != 0)
        return 2;
    char command[4400];
    snprintf(command, sizeof command, "rm -rf '%s'", scratch);
    if (failures == 0 && system(command) != 0)
        return 2;
    printf("%s: %d failures\n", group, failures);
    return failures == 0 ? 0 : 1;
}
