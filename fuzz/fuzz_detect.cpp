// Fuzzes the whole type detection, then opens and reads whatever kind it
// found.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    recording& rec = fuzz::reader_recording();
    fuzz::reset(rec);
    fuzz::quiet_stderr quiet;
    const char* p = fuzz::write_input(data, size);
    rec.path = p;
    const int type = guess_file_type(*rec.run, p, size > 0 && (data[0] & 1), rec.kind);
    if (type == type_time_step) {
        if (open_tsd(rec))
            for (int i = -1; i <= rec.tsd.step_count && i < 2000; ++i)
                (void)read_step(rec, i);
        close_tsd(rec);
    } else if (type == type_sampled_data) {
        if (open_sdf(rec))
            fuzz::read_all(rec);
        close_sdf(rec);
    }
    return 0;
}
