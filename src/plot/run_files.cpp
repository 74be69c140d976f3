// The files of a run by identity, so that no output replaces an input
// whichever is opened first, and output files replaced whole: written under
// a temporary name beside the target and renamed over it when complete.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base.h"
#include "plot.h"

namespace {

struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // as the run named it, for the message
};

struct run_files_t {
    std::vector<file_identity> read;
    std::vector<file_identity> written;
};
run_files_t run_files;

bool same(const struct stat& s, const file_identity& f)
{
    return s.st_dev == f.device && s.st_ino == f.inode;
}

void refuse(const std::string& output, const std::string& input)
{
    std::fprintf(run_settings.message_stream, "output file %s is the input file %s\n", output.c_str(),
                 input.c_str());
    engine_fail(exit_fatal);
}

// An open descriptor that the run writes, recorded under the target's name.
void note_written_descriptor(int fd, const std::string& name)
{
    struct stat s {};
    if (fstat(fd, &s) == 0)
        run_files.written.push_back({s.st_dev, s.st_ino, name});
}

// A path that names the process's standard output or error: written
// directly, as the stream would be, whatever it leads to.
bool is_standard_stream(const struct stat& s)
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == s.st_dev && stream.st_ino == s.st_ino)
            return true;
    }
    return false;
}

// The temporaries being written, for a signal that ends the process: they
// are removed before it ends, as a failed run would remove them. The
// handlers stand only while a temporary is held; a handler the program has
// set stays, and the dispositions before them come back afterwards.
constexpr int temporary_slots = 4;
char temporaries[temporary_slots][4096];
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction dispositions_before[std::size(ending_signals)];
bool handler_installed[std::size(ending_signals)];

extern "C" void remove_temporaries(int signal_number)
{
    for (char* path : temporaries)
        if (path[0] != '\0')
            unlink(path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool holds_temporaries()
{
    for (const char* path : temporaries)
        if (path[0] != '\0')
            return true;
    return false;
}

// Both run with the ending signals blocked.
void hold_temporary(const std::string& path)
{
    if (!holds_temporaries()) {
        for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
            struct sigaction now {};
            handler_installed[i] =
                sigaction(ending_signals[i], nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
            if (handler_installed[i]) {
                struct sigaction handler {};
                handler.sa_handler = remove_temporaries;
                sigemptyset(&handler.sa_mask);
                sigaction(ending_signals[i], &handler, &dispositions_before[i]);
            }
        }
    }
    for (char* slot : temporaries) {
        if (slot[0] == '\0' && path.size() < sizeof temporaries[0]) {
            path.copy(slot, path.size());
            slot[path.size()] = '\0';
            return;
        }
    }
}

void release_temporary(const std::string& path)
{
    for (char* slot : temporaries)
        if (path == slot)
            slot[0] = '\0';
    if (holds_temporaries())
        return;
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
        if (handler_installed[i])
            sigaction(ending_signals[i], &dispositions_before[i], nullptr);
    std::fill(std::begin(handler_installed), std::end(handler_installed), false);
}

// Blocks the ending signals while a temporary is taken or let go, so that a
// signal never finds it made but not held, nor the handlers half changed.
class ending_signals_blocked {
  public:
    ending_signals_blocked()
    {
        sigset_t ending{};
        sigemptyset(&ending);
        for (int signal_number : ending_signals)
            sigaddset(&ending, signal_number);
        pthread_sigmask(SIG_BLOCK, &ending, &before_);
    }
    ~ending_signals_blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    ending_signals_blocked(const ending_signals_blocked&) = delete;
    ending_signals_blocked& operator=(const ending_signals_blocked&) = delete;

  private:
    sigset_t before_{};
};

// Creates NAME (ending in XXXXXX, which is replaced) as a new file that no
// one else has, with the permissions a new file gets (0666 less the umask).
int create_temporary(std::string& name)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t suffix = name.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        for (std::size_t i = 0; i < sizeof random; ++i)
            name[suffix + i] = letters[random[i] % (sizeof letters - 1)];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool note_input_file(const std::string& path)
{
    struct stat s {};
    if (stat(path.c_str(), &s) != 0)
        return true;
    for (const file_identity& out : run_files.written) {
        if (same(s, out)) {
            refuse(out.name, path);
            return false;
        }
    }
    run_files.read.push_back({s.st_dev, s.st_ino, path});
    return true;
}

bool same_target(const std::string& a, const std::string& b)
{
    // A file that does not exist yet is known by its directory and name.
    auto identity = [](const std::string& path, struct stat& s, std::string& name) {
        name.clear();
        if (stat(path.c_str(), &s) == 0)
            return true;
        const std::size_t slash = path.rfind('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        return stat(directory.c_str(), &s) == 0;
    };
    struct stat x {
    }, y{};
    std::string x_name, y_name;
    return identity(a, x, x_name) && identity(b, y, y_name) && x.st_dev == y.st_dev && x.st_ino == y.st_ino &&
           x_name == y_name;
}

void reset_run_files()
{
    run_files = {};
}

bool open_replacement(const std::string& path, const char* mode, replacement_file& out)
{
    out = {};
    struct stat s {};
    const bool exists = stat(path.c_str(), &s) == 0;
    if (exists) {
        for (const file_identity& in : run_files.read) {
            if (same(s, in)) {
                refuse(path, in.name);
                return false;
            }
        }
        run_files.written.push_back({s.st_dev, s.st_ino, path});
    }
    // Devices, pipes and the standard streams are written as they are.
    if ((exists && !S_ISREG(s.st_mode)) || (exists && is_standard_stream(s))) {
        out.file = std::fopen(path.c_str(), mode);
        if (out.file == nullptr)
            return false;
        note_written_descriptor(fileno(out.file), path);
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        errno = EISDIR;
        return false;
    }
    std::string temporary = directory + "." + base + ".XXXXXX";
    int fd = -1;
    {
        const ending_signals_blocked blocked;
        fd = create_temporary(temporary);
        if (fd >= 0)
            hold_temporary(temporary);
    }
    if (fd < 0)
        return false;
    out.file = fdopen(fd, mode);
    if (out.file == nullptr) {
        close(fd);
        unlink(temporary.c_str());
        const ending_signals_blocked blocked;
        release_temporary(temporary);
        return false;
    }
    out.target = path;
    out.temporary = temporary;
    note_written_descriptor(fd, path);
    return true;
}

int close_replacement(replacement_file& f, bool keep)
{
    int error = 0;
    if (f.file != nullptr && std::fclose(f.file) != 0)
        error = errno != 0 ? errno : EIO;
    if (!f.temporary.empty()) {
        if (keep && error == 0 && std::rename(f.temporary.c_str(), f.target.c_str()) != 0)
            error = errno != 0 ? errno : EIO;
        if (!keep || error != 0)
            unlink(f.temporary.c_str());
        const ending_signals_blocked blocked;
        release_temporary(f.temporary);
    }
    f = {};
    return error;
}
