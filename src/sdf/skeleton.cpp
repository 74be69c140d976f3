// A skeleton recording format: a 12-byte header, the magic word "SKEL", the
// sample rate and the sample count as 32-bit little-endian integers, then the
// samples, mono 16-bit little-endian. Copy it to start a reader of your own.
#include <algorithm>
#include <cstdint>

#include "base.h"
#include "bytes.h"
#include "formats.h"
#include "sdf.h"
#include "skeleton.h"

using namespace sdf_bytes;

namespace {
constexpr int skeleton_header = 12;
}

int skeleton_probe(const probe_input& in)
{
    // A probe is pure: it looks at the head the detection read (all of a
    // shorter file) and changes nothing.
    if (in.size < skeleton_header)
        return -1;
    return same(in.head, "SKEL", 4) ? kind_skeleton : -1;
}

open_result read_skeleton(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    std::uint8_t h[skeleton_header];
    if (std::fread(h, 1, sizeof h, f.get()) != sizeof h || !same(h, "SKEL", 4))
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    if (size < skeleton_header)
        return open_silent_failure();
    recording& s = rec;
    // Every header field is checked against the file before it is used: the
    // count never exceeds the samples the file holds.
    const std::int64_t present = (size - skeleton_header) / 2;
    s.sample_count = static_cast<int>(std::clamp<std::int64_t>(le32(h, sizeof h, 8), 0, present));
    // The usual rate rule: the parameter rate, else the header's, else ask.
    s.sample_rate = choose_sample_rate(rec, le32(h, sizeof h, 4));
    s.header_bytes = skeleton_header;
    s.trailer_bytes = 0;
    set_int16_layout(rec, skeleton_header, 0);
    s.descriptor = std::move(f);
    return open_done();
}
