// run_engine: one run from the defaults to the closed output.
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis.h"
#include "engine.h"
#include "plot.h"
#include "screen.h"
#include "sdf.h"

#ifndef MIRANO_VERSION
#error "MIRANO_VERSION comes from the VERSION of project() in CMakeLists.txt"
#endif

namespace {

const char* const usage_lines[] = {
    "MIRANO version " MIRANO_VERSION "                          November 2023",
    "",
    "usage: mirano [-options] [param=value] mrp_file [arg1 arg2 ...]",
    "   or: mirano [-options] [param=value] sd_file",
    "",
    "where 'mrp_file' is a parameter file and 'sd_file' is a sampled-data file.",
    "",
    "options: ",
    "   -a      sampled-data file is ASCII",
    "   -c      use colors on EGA & VGA",
    "   -d      debug print",
    "   -h N    sdf header size is N bytes",
    "   -n      network printer connected to output",
    "   -nh     assume sdf has no header",
    "   -o F    output to file F",
    "   -Plj    output to LaserJet printer (150 dpi)",
    "   -Pps    output to Postscript printer (300x300 dpi)",
    "   -q      quiet mode",
    "   -r N    set default sample rate to N samples per second",
    "   -t N    sdf trailer size is N bytes",
};

constexpr const char* environment_name = "MIRANO";

// Applies the options and assignments of the MIRANO variable. Its words are
// forgotten when the caller's vector is parsed. The value is split whole. The
// echo comes before either vector is parsed, so --quiet is looked for first.
bool apply_environment(int argc, const char* const* argv)
{
    const char* value = std::getenv(environment_name);
    if (value == nullptr)
        return true;
    const std::vector<std::string> words = blank_separated_words(value);
    std::vector<const char*> vector{environment_name};
    for (const std::string& word : words)
        vector.push_back(word.c_str());
    if (asks_quiet(static_cast<int>(vector.size()), vector.data()) || asks_quiet(argc, argv))
        run_settings.quiet = true;
    inform("%s=%s\n", environment_name, value);

    if (words.empty())
        return true;
    return parse_arguments(static_cast<int>(vector.size()), vector.data());
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat x {
    }, y{};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// The files the run will read before it plots: word 0 as the interpreter will
// find it, and the template when word 0 may be a recording.
std::vector<std::string> files_to_run()
{
    const std::string& word0 = arg_words[0];  // trimmed when the words were parsed
    std::vector<std::string> files{word0};
    std::string with_extension = word0;
    replace_extension(with_extension, ".mrp");
    files.push_back(with_extension);
    if (word0.find('.') == std::string::npos)
        files.push_back(word0 + ".mrp");
    if (arg_count == 1)
        files.emplace_back("template.mrp");
    return files;
}

// Opens the output files named with -o, unless one of them is a file the run
// reads: that would empty it before it is read. False after the message, with
// the fatal status recorded.
bool open_outputs()
{
    std::vector<std::string> outputs = requested_outputs();
    const std::string bands = requested_band_file();
    if (!bands.empty())
        outputs.push_back(bands);
    for (const std::string& out : outputs) {
        for (const std::string& in : files_to_run()) {
            if (same_file(out, in)) {
                std::fprintf(run_settings.message_stream, "output file %s is the input file %s\n",
                             out.c_str(), in.c_str());
                forget_requested_outputs();
                close_band_file();
                engine_fail(exit_fatal);
                return false;
            }
        }
    }
    if (!open_requested_outputs())
        return false;
    // --bands=FILE: a file that cannot be created is fatal, as an output is;
    // so is the page's own output file, which the two would share.
    if (!bands.empty() && !output_path().empty() && same_target(bands, output_path())) {
        std::fprintf(run_settings.message_stream, "band file %s is the output file %s\n", bands.c_str(),
                     output_path().c_str());
        engine_fail(exit_fatal);
        return false;
    }
    if (!bands.empty() && !open_band_file(bands.c_str())) {
        if (engine_status() == 0)
            std::fprintf(run_settings.message_stream, "can't open output file %s\n", bands.c_str());
        engine_fail(exit_fatal);
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> blank_separated_words(const char* text)
{
    std::vector<std::string> words;
    const char* p = text != nullptr ? text : "";
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (p > start)
            words.emplace_back(start, p);
    }
    return words;
}

void write_usage(std::FILE* out)
{
    for (const char* line : usage_lines)
        std::fprintf(out, "%s\n", line);
}

void print_usage()
{
    write_usage(run_settings.message_stream);
}

namespace {

// A run whose page is not worth keeping: a fatal status, or an unreadable
// input or a refused plot when nothing was drawn. Output files written under
// a temporary name then leave their targets as they were.
bool run_failed()
{
    return engine_status() != 0 || (engine_exit_status() != exit_ok && !plot_drew());
}

}  // namespace

void close_plot(bool interrupted)
{
    std::fflush(run_settings.message_stream);
    const bool failed = interrupted || run_failed();
    if (plot_is_open) {
        if (interrupted) {
            std::signal(SIGINT, SIG_IGN);
            plot_abort();
        } else {
            if (bpar[bp::newpage] != 0)
                plot_end_page();
            // A failed run's files are removed: nothing more goes into them.
            if (failed && run_writes_files())
                plot_abort();
            else
                plot_finish();
        }
        plot_is_open = false;
    }
    if (failed)
        abandon_output();
    else
        close_output();
}

void engine_reset()
{
    engine_clear_status();
    reset_parameters();
    interp = interpreter_state_t{};
    discard_plot_records();
    reset_sdf_state();
    reset_analysis();
    reset_plot();
    reset_run_files();
}

namespace {

// A screen page that goes to no file is the window's page: it keeps the plot
// area's size, since --size is for files.
bool page_shown_in_window()
{
    return run_settings.device_kind == device_screen && run_settings.output_file == nullptr &&
           !screen_front.write_page_files;
}

// The run after the defaults: options, outputs, word 0, the close. The plot
// area is area_width by area_height dots.
int run_vector(int argc, const char* const* argv, int area_width, int area_height)
{
    if (!apply_environment(argc, argv) || !parse_arguments(argc, argv)) {
        forget_requested_outputs();
        close_plot(false);
        return engine_exit_status();
    }
    if (arg_count == 0) {
        forget_requested_outputs();
        print_usage();
        close_plot(false);
        return exit_ok;
    }
    if (!open_outputs() || !route_output()) {
        close_plot(false);
        close_band_file(false);
        return engine_exit_status();
    }
    if (page_shown_in_window()) {
        plot_width = area_width;
        plot_height = area_height;
    }
    run_parameter_file(arg_words[0]);
    const bool keep_bands = !run_failed();
    close_plot(engine_status() != 0);
    close_band_file(keep_bands && engine_status() == 0);
    return engine_exit_status();
}

}  // namespace

int run_engine(int argc, const char* const* argv)
{
    return run_engine_with_messages(stderr, argc, argv);
}

int run_engine_with_messages(std::FILE* messages, int argc, const char* const* argv)
{
    run_settings.message_stream = messages;
    engine_reset();
    run_settings.device_kind = device_screen;
    run_settings.device_named = false;
    run_settings.crop = false;
    run_settings.debug_level = 0;
    run_settings.verbose = 1;
    run_settings.quiet = false;
    // --size holds for this run only; the front end's plot area stays. An
    // interrupted run ignores SIGINT while it closes; the caller's
    // disposition comes back when the run ends.
    const int saved_width = plot_width, saved_height = plot_height;
    struct sigaction interrupt_before {};
    const bool saved_interrupt = sigaction(SIGINT, nullptr, &interrupt_before) == 0;
    const int status = run_vector(argc, argv, saved_width, saved_height);
    if (saved_interrupt)
        sigaction(SIGINT, &interrupt_before, nullptr);
    plot_width = saved_width;
    plot_height = saved_height;
    // The caller's stream is not kept past its run.
    std::fflush(messages);
    run_settings.message_stream = stderr;
    return status;
}
