// Shared harness of the fuzz targets. The input lives in a memory file (a
// memfd, named by its /proc/self/fd path), rewritten for each input, so that
// no case touches a disk; the probes see the input's bytes directly, and the
// reader opens the memory file by its path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis.h"
#include "base.h"
#include "engine.h"
#include "formats.h"
#include "parameters.h"
#include "sdf.h"

// The codec library's Ogg Vorbis reader leaks its stream information when a
// damaged file fails to open (inside libsndfile and libvorbis, not here).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbis.so\nleak:libsndfile.so\n";
}

namespace fuzz {

// The memory file of this process and its path.
struct fuzz_input_file {
    int fd = -1;
    std::string path;
    fuzz_input_file()
    {
        fd = memfd_create("mirano-fuzz", 0);
        if (fd < 0)
            __builtin_trap();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
};

inline fuzz_input_file& input_file()
{
    static fuzz_input_file f;
    return f;
}

// Makes the memory file hold exactly the input and returns its path.
inline const char* write_input(const std::uint8_t* data, std::size_t size)
{
    fuzz_input_file& f = input_file();
    if (ftruncate(f.fd, 0) != 0)
        __builtin_trap();
    for (std::size_t done = 0; done < size;) {
        const ssize_t k = pwrite(f.fd, data + done, size - done, static_cast<off_t>(done));
        if (k <= 0)
            __builtin_trap();
        done += static_cast<std::size_t>(k);
    }
    return f.path.c_str();
}

// The run and the recording of a reader target: one per process, put back
// to a clean state for each input.
struct reader_state {
    run_state run;
    recording rec{run};
};

inline recording& reader_recording()
{
    static reader_state s;
    return s.rec;
}

// A quiet, clean state of the recording and its run: default parameters, no
// prompt input, messages discarded.
inline void reset(recording& rec)
{
    static std::FILE* null_stream = std::fopen("/dev/null", "w");
    run_state& run = *rec.run;
    reset_parameters(run.params);
    reset_sdf_state(rec);
    run.settings.message_stream = null_stream;
    run.settings.no_header = 0;
    rec.sample_rate_input = nullptr;
}

// Sends what the code under test writes to stderr (the detection line, the
// time-step test's "???") to /dev/null while it lives, so that a case costs
// no terminal or log write.
class quiet_stderr {
  public:
    quiet_stderr() : saved_(stderr)
    {
        static std::FILE* null_stream = std::fopen("/dev/null", "w");
        stderr = null_stream;
    }
    ~quiet_stderr() { stderr = saved_; }
    quiet_stderr(const quiet_stderr&) = delete;
    quiet_stderr& operator=(const quiet_stderr&) = delete;

  private:
    std::FILE* saved_;
};

// Reads samples across the recording, outside it and with wrap-around.
inline void read_all(recording& rec)
{
    const int n = rec.sample_count;
    const int limit = n < 5000 ? n : 5000;
    for (int i = 0; i < limit; ++i)
        (void)read_sample(rec, i);
    for (int i = n - 1; i >= 0 && i >= n - 600; --i)
        (void)read_sample(rec, i);
    (void)read_sample(rec, -1);
    (void)read_sample(rec, n);
    rec.run->params.bpar[bp::periodic] = 1;
    (void)read_sample(rec, -1);
    (void)read_sample(rec, n + 3);
    (void)read_sample(rec, -2147483647 - 1);
}

// The input as the probes see it: all of it is the head.
inline probe_input head_of(const std::uint8_t* data, std::size_t size)
{
    probe_input in;
    in.head = data;
    in.size = size;
    in.file_size = static_cast<std::int64_t>(size);
    return in;
}

// Runs every probe on the input (as the type detection does), then opens it
// as kind and reads it.
inline void run_kind(recording& rec, int kind, const std::uint8_t* data, std::size_t size)
{
    reset(rec);
    (void)probe_head(head_of(data, size));
    rec.path = write_input(data, size);
    rec.kind = kind;
    if (open_sdf(rec))
        read_all(rec);
    close_sdf(rec);
}

}  // namespace fuzz
