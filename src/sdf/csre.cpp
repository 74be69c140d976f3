// CSRE files: a 516-byte header that begins "CSRE40", a sample count and a
// rate in kHz, then 16-bit samples.
#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {
constexpr int csre_header = 516;
}

int csre_probe(const probe_input& in)
{
    if (in.size < csre_header)
        return -1;
    // The text up to the first zero byte must be exactly "CSRE40".
    const void* zero = std::memchr(in.head, 0, csre_header);
    if (!zero || static_cast<const std::uint8_t*>(zero) - in.head != 6)
        return -1;
    return same(in.head, "CSRE40", 6) ? kind_csre : -1;
}

open_result read_csre(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    std::uint8_t h[csre_header];
    if (std::fread(h, 1, sizeof h, f.get()) != sizeof h || !same(h, "CSRE", 4))
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    if (size < 0)
        return open_silent_failure();
    recording& s = rec;
    const std::int64_t present = (size - csre_header) / 2;
    const std::int64_t count = std::min<std::int64_t>(le32s(h, sizeof h, 8), present);
    s.sample_count = count < 0 ? 0 : static_cast<int>(count);
    // The header's rate stands whatever it is: the parameter rate is not used.
    s.sample_rate = 1000.0f * le_float(h, sizeof h, 24);
    s.header_bytes = csre_header;
    s.trailer_bytes = 0;
    set_int16_layout(rec, csre_header, 0);
    s.descriptor = std::move(f);
    return open_done();
}
