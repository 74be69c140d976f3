// Fuzzes the time-step test, the header checks and the record reads.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    recording& rec = fuzz::reader_recording();
    fuzz::reset(rec);
    fuzz::quiet_stderr quiet;
    const char* p = fuzz::write_input(data, size);
    rec.path = p;
    (void)is_tsd_file(*rec.run, p);
    if (open_tsd(rec)) {
        const int n = rec.tsd.step_count;
        for (int i = -1; i <= n && i < 5000; ++i)
            (void)read_step(rec, i);
        (void)read_step(rec, n - 1);
        (void)read_step(rec, 0);
    }
    close_tsd(rec);
    return 0;
}
