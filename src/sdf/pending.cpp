// Placeholder until the readers land: every file is taken as sampled data.
#include "engine.h"
#include "sdf.h"

int guess_file_type(const char* path, int data_only)
{
    (void)data_only;
    interp.file_kind = kind_sdf;
    std::fprintf(stderr, "guess_file_type: fn=%s ft=%d\n", path, 1);
    return type_sampled_data;
}
