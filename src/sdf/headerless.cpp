// Headerless files: 16-bit samples after head bytes and before tail bytes,
// in the byte order the parameter swap says.
#include <algorithm>
#include <climits>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

// The type detection calls the probes only for a file that it could open.
int noh_probe(const probe_input&)
{
    return kind_noh;
}

open_result read_headerless(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    std::uint8_t h[512];
    if (read_ils_header(rec, f.get(), h) == 0)
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    if (size < 0)
        return open_silent_failure();
    recording& s = rec;
    const auto& fpar = rec.run->params.fpar;
    // Header and trailer lie within the file: a negative size is 0, as is a
    // negative head, and neither is larger than the file.
    const int whole = static_cast<int>(std::min<std::int64_t>(size, INT_MAX));
    s.header_bytes = std::clamp(clip_int(fpar[fp::head]), 0, whole);
    s.trailer_bytes = std::clamp(clip_int(fpar[fp::tail]), 0, whole);
    s.sample_rate = fpar[fp::rate] > 0.0f ? fpar[fp::rate] : ask_sample_rate(rec);
    const std::int64_t data = size - static_cast<std::int64_t>(s.trailer_bytes) - s.header_bytes;
    s.sample_count = data > 0 ? static_cast<int>(std::min<std::int64_t>(data / 2, INT_MAX)) : 0;
    set_int16_layout(rec, s.header_bytes, rec.run->params.bpar[bp::swap] ? 1 : 0);
    s.descriptor = std::move(f);
    return open_done();
}
