// Type detection by content: parameter file, time-step data, or one of the
// sampled-data kinds found by the probes of the format table.
#include <cstdint>

#include "base.h"
#include "formats.h"
#include "sdf.h"

bool is_text_file(const char* path)
{
    file_handle f(std::fopen(path, "rb"));
    if (!f) return false;
    std::uint8_t buf[block_bytes];
    const std::size_t k = std::fread(buf, 1, sizeof buf, f.get());
    for (std::size_t i = 0; i < k; ++i)
        if (buf[i] < 1 || buf[i] > 127) return false;
    return true;
}

void probe_sampled_data(const char* path)
{
    for (int i = 0; i < sdf_format_count; ++i) {
        const sdf_format& f = sdf_formats[i];
        if (!f.probe) continue;
        const int kind = f.probe(path);
        if (kind >= 0) {
            interp.file_kind = kind;
            return;
        }
    }
}

int guess_file_type(const char* path, int data_only)
{
    int type;
    if (run_settings.no_header) {
        interp.file_kind = kind_noh;
        type = type_headerless;
    } else if (!data_only && is_text_file(path)) {
        interp.file_kind = kind_mrp;
        type = type_parameter_file;
    } else if (is_tsd_file(path)) {
        interp.file_kind = kind_tsd;
        type = type_time_step;
    } else {
        interp.file_kind = kind_sdf;
        probe_sampled_data(path);
        type = type_sampled_data;
    }
    std::fprintf(stderr, "guess_file_type: fn=%s ft=%d\n", path, type);
    return type;
}
