// Fuzzes the time-step test, the header checks and the record reads.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset();
    fuzz::quiet_stderr quiet;
    const char* p = fuzz::write_input(data, size);
    interp.sdf_path = p;
    (void)is_tsd_file(p);
    if (open_tsd()) {
        const int n = tsd_state.step_count;
        for (int i = -1; i <= n && i < 5000; ++i)
            (void)read_step(i);
        (void)read_step(n - 1);
        (void)read_step(0);
    }
    close_tsd();
    return 0;
}
