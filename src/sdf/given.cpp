// Samples a caller gave in memory, read as a 16-bit mono recording: the
// fetch is the memory fetch of the LST files, and no file is opened.
#include <climits>
#include <new>

#include "sdf.h"
#include "formats.h"

open_result read_given(recording& rec, const given_samples& given)
{
    if (given.samples.size() > static_cast<std::size_t>(INT_MAX) || !(given.rate > 0.0) ||
        !(given.rate <= 1e9))
        return open_silent_failure();
    try {
        rec.memory_samples = given.samples;
    } catch (const std::bad_alloc&) {
        return open_silent_failure();
    }
    rec.read_sample = memory_fetch;
    rec.read_run = memory_fetch_run;
    rec.sample_rate = static_cast<float>(given.rate);
    rec.sample_count = static_cast<int>(rec.memory_samples.size());
    rec.header_bytes = 0;
    rec.trailer_bytes = 0;
    set_int16_layout(rec, 0, 0);
    return open_done();
}
