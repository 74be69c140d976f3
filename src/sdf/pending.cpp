// Placeholder until the readers land: text files are parameter files, every
// other file is sampled data.
#include <cstdio>

#include "engine.h"
#include "sdf.h"

int guess_file_type(const char* path, int data_only)
{
    int type = type_sampled_data;
    interp.file_kind = kind_sdf;
    if (run_settings.no_header != 0) {
        interp.file_kind = kind_noh;
        type = type_headerless;
    } else if (data_only == 0) {
        bool text = false;
        if (std::FILE* f = std::fopen(path, "rb")) {
            unsigned char buffer[512];
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
            text = true;
            for (std::size_t i = 0; i < n; ++i)
                text = text && buffer[i] >= 1 && buffer[i] <= 127;
            std::fclose(f);
        }
        if (text) {
            interp.file_kind = kind_mrp;
            type = type_parameter_file;
        }
    }
    std::fprintf(stderr, "guess_file_type: fn=%s ft=%d\n", path, type);
    return type;
}
