// Fuzzes the whole type detection, then opens and reads whatever kind it
// found.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset();
    fuzz::quiet_stderr quiet;
    const char* p = fuzz::write_input(data, size);
    interp.sdf_path = p;
    const int type = guess_file_type(p, size > 0 && (data[0] & 1));
    if (type == type_time_step) {
        if (open_tsd())
            for (int i = -1; i <= tsd_state.step_count && i < 2000; ++i)
                (void)read_step(i);
        close_tsd();
    } else if (type == type_sampled_data) {
        if (open_sdf())
            fuzz::read_all();
        close_sdf();
    }
    return 0;
}
