// The files of a run by identity, so that no output replaces an input
// whichever is opened first, and output files replaced whole: written under
// a temporary name beside the target and renamed over it when complete.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base.h"
#include "plot_core.h"

namespace {

bool same(const struct stat& s, const file_identity& f)
{
    return s.st_dev == f.device && s.st_ino == f.inode;
}

failure refusal(const std::string& output, const std::string& input)
{
    return plot_fail(plot_failure::output_is_input, output.c_str(), input.c_str());
}

// An open descriptor that the run writes, recorded under the target's name.
void note_written_descriptor(run_files_t& run_files, int fd, const std::string& name)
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
//
// This is the one record that every engine of the process shares: a signal
// handler can reach no engine, so each temporary's name stands in a table of
// fixed slots that the handler reads without a lock or an allocation. A slot
// is claimed, filled and let go by atomic changes of its state alone; the
// handlers are installed by the first holder of any engine and the
// dispositions restored by the last, under a mutex that the handler never
// takes.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t ending_signal_count = std::size(ending_signals);
constexpr int temporary_slots = 16;
constexpr std::size_t temporary_path_size = 4096;

enum slot_states : int {
    slot_free,      // may be claimed
    slot_filling,   // claimed, its name being written
    slot_held,      // its name stands for a temporary being written
    slot_removing,  // taken by the handler; the process is ending
};

struct temporary_slot {
    std::atomic<int> state{slot_free};
    char path[temporary_path_size] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots without a lock");

struct shared_temporaries {
    temporary_slot slots[temporary_slots];
    std::mutex lock;  // guards what follows
    int holders = 0;  // slots held, by every engine
    bool installed[ending_signal_count] = {};
    struct sigaction before[ending_signal_count] = {};
};
shared_temporaries shared;

extern "C" void remove_temporaries(int signal_number)
{
    for (temporary_slot& slot : shared.slots) {
        int held = slot_held;
        if (slot.state.compare_exchange_strong(held, slot_removing))
            unlink(slot.path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// One more or one fewer temporary held: the first installs the handlers
// where the disposition is the default, the last puts back what was before.
void count_holder(bool more)
{
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (more) {
        if (shared.holders++ > 0)
            return;
        for (std::size_t i = 0; i < ending_signal_count; ++i) {
            struct sigaction now {};
            shared.installed[i] =
                sigaction(ending_signals[i], nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
            if (shared.installed[i]) {
                struct sigaction handler {};
                handler.sa_handler = remove_temporaries;
                sigemptyset(&handler.sa_mask);
                sigaction(ending_signals[i], &handler, &shared.before[i]);
            }
        }
        return;
    }
    if (--shared.holders > 0)
        return;
    for (std::size_t i = 0; i < ending_signal_count; ++i) {
        if (shared.installed[i])
            sigaction(ending_signals[i], &shared.before[i], nullptr);
        shared.installed[i] = false;
    }
}

// Both run with the ending signals blocked. The slot of the temporary, or -1
// when its name is too long or every slot is taken (it is then not removed
// by a signal).
int hold_temporary(const std::string& path)
{
    if (path.size() >= temporary_path_size)
        return -1;
    count_holder(true);
    for (int i = 0; i < temporary_slots; ++i) {
        temporary_slot& slot = shared.slots[i];
        int free = slot_free;
        if (!slot.state.compare_exchange_strong(free, slot_filling))
            continue;
        path.copy(slot.path, path.size());
        slot.path[path.size()] = '\0';
        slot.state.store(slot_held);
        return i;
    }
    count_holder(false);
    return -1;
}

void release_temporary(int index)
{
    if (index < 0 || index >= temporary_slots)
        return;
    int held = slot_held;
    if (shared.slots[index].state.compare_exchange_strong(held, slot_free))
        count_holder(false);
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

// Whether the run could write path where it names it: a file that is no
// directory, in a directory it may create files in. errno tells why not.
bool could_create(const std::string& path, bool exists, const struct stat& s)
{
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if ((exists && S_ISDIR(s.st_mode)) || slash + 1 == path.size()) {
        errno = EISDIR;
        return false;
    }
    return access(directory.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

outcome note_input_file(page_state& pg, const std::string& path)
{
    run_files_t& run_files = pg.core->run_files;
    struct stat s {};
    if (stat(path.c_str(), &s) != 0)
        return {};
    for (const file_identity& out : run_files.written)
        if (same(s, out))
            return refusal(out.name, path);
    run_files.read.push_back({s.st_dev, s.st_ino, path});
    return {};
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

void reset_run_files(page_state& pg)
{
    pg.core->run_files = {};
}

replacement_opening open_replacement(page_state& pg, const std::string& path, const char* mode,
                                     replacement_file& out)
{
    run_files_t& run_files = pg.core->run_files;
    out = {};
    struct stat s {};
    const bool exists = stat(path.c_str(), &s) == 0;
    if (exists) {
        for (const file_identity& in : run_files.read)
            if (same(s, in))
                return {false, refusal(path, in.name)};
        run_files.written.push_back({s.st_dev, s.st_ino, path});
    }
    if (pg.files_in_memory)
        return {could_create(path, exists, s) && open_memory_replacement(pg, path, mode, out), {}};
    // Devices, pipes and the standard streams are written as they are.
    if ((exists && !S_ISREG(s.st_mode)) || (exists && is_standard_stream(s))) {
        out.file = std::fopen(path.c_str(), mode);
        if (out.file == nullptr)
            return {};
        note_written_descriptor(run_files, fileno(out.file), path);
        return {true, {}};
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        errno = EISDIR;
        return {};
    }
    std::string temporary = directory + "." + base + ".XXXXXX";
    int fd = -1;
    int slot = -1;
    {
        const ending_signals_blocked blocked;
        fd = create_temporary(temporary);
        if (fd >= 0)
            slot = hold_temporary(temporary);
    }
    if (fd < 0)
        return {};
    out.file = fdopen(fd, mode);
    if (out.file == nullptr) {
        close(fd);
        unlink(temporary.c_str());
        const ending_signals_blocked blocked;
        release_temporary(slot);
        return {};
    }
    out.target = path;
    out.temporary = temporary;
    out.slot = slot;
    note_written_descriptor(run_files, fd, path);
    return {true, {}};
}

bool open_memory_replacement(page_state& pg, const std::string& target, const char* mode,
                             replacement_file& out)
{
    out = {};
    const int fd = memfd_create("mirano-output", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    out.file = fdopen(fd, mode);
    if (out.file == nullptr) {
        close(fd);
        return false;
    }
    out.target = target;
    out.memory = &pg.memory_files;
    note_written_descriptor(pg.core->run_files, fd, target);
    return true;
}

namespace {

// The bytes of a file in memory, from its start; errno when they cannot be
// read back.
int keep_in_memory(replacement_file& f)
{
    if (std::fflush(f.file) != 0)
        return errno != 0 ? errno : EIO;
    const int fd = fileno(f.file);
    struct stat s {};
    if (fstat(fd, &s) != 0)
        return errno != 0 ? errno : EIO;
    memory_file kept{f.target, std::vector<unsigned char>(static_cast<std::size_t>(s.st_size))};
    std::size_t done = 0;
    while (done < kept.data.size()) {
        const ssize_t n =
            pread(fd, kept.data.data() + done, kept.data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    f.memory->push_back(std::move(kept));
    return 0;
}

}  // namespace

int close_replacement(replacement_file& f, bool keep)
{
    int error = 0;
    if (f.memory != nullptr && f.file != nullptr && keep)
        error = keep_in_memory(f);
    if (f.file != nullptr && std::fclose(f.file) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (!f.temporary.empty()) {
        if (keep && error == 0 && std::rename(f.temporary.c_str(), f.target.c_str()) != 0)
            error = errno != 0 ? errno : EIO;
        if (!keep || error != 0)
            unlink(f.temporary.c_str());
        const ending_signals_blocked blocked;
        release_temporary(f.slot);
    }
    f = {};
    return error;
}
