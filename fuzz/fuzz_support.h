// Shared harness of the fuzz targets: the input becomes a file on disk, the
// given kind is probed and opened, and the recording is read all over.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis.h"
#include "engine.h"
#include "formats.h"
#include "parameters.h"
#include "sdf.h"

namespace fuzz {

// The scratch file of this process.
inline const std::string& scratch_path()
{
    static const std::string p = "/tmp/mirano-fuzz-" + std::to_string(getpid()) + ".bin";
    return p;
}

// Writes the input to the scratch file and returns its path.
inline const char* write_input(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(scratch_path().c_str(), "wb");
    if (!f) __builtin_trap();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return scratch_path().c_str();
}

// A quiet, clean state: no prompt input, messages discarded.
inline void reset()
{
    static std::FILE* null_stream = std::fopen("/dev/null", "w");
    reset_parameters();
    reset_sdf_state();
    close_tsd();
    run_settings.message_stream = null_stream;
    run_settings.no_header = 0;
    sample_rate_input = nullptr;
    dc_nominal = 0;
}

// Reads samples across the recording, outside it and with wrap-around.
inline void read_all()
{
    const int n = sdf_state.sample_count;
    const int limit = n < 5000 ? n : 5000;
    for (int i = 0; i < limit; ++i) (void)read_sample(i);
    for (int i = n - 1; i >= 0 && i >= n - 600; --i) (void)read_sample(i);
    (void)read_sample(-1);
    (void)read_sample(n);
    bpar[bp::periodic] = 1;
    (void)read_sample(-1);
    (void)read_sample(n + 3);
    (void)read_sample(-2147483647 - 1);
}

// Probes the input with every probe (as the type detection does), then
// opens it as kind and reads it.
inline void run_kind(int kind, const std::uint8_t* data, std::size_t size)
{
    reset();
    const char* p = write_input(data, size);
    interp.sdf_path = p;
    probe_sampled_data(p);
    interp.file_kind = kind;
    if (open_sdf()) read_all();
    close_sdf();
}

}  // namespace fuzz
