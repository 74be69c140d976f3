// Fuzzes the headerless reader: the first three bytes pick head, tail and
// swap, the rest is the file.
#include <cmath>

#include "fuzz_support.h"

namespace {

// A header or trailer size: 8 times the signed byte, or, at the ends of the
// byte's range, the extremes a parameter can hold.
float size_of(std::uint8_t b)
{
    static const float extremes[] = {-1e30f, -2e9f, 2e9f, 1e30f, -INFINITY, INFINITY, NAN};
    const int v = static_cast<std::int8_t>(b);
    if (v >= 121)
        return extremes[v - 121];
    return 8.0f * static_cast<float>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    recording& rec = fuzz::reader_recording();
    fuzz::reset(rec);
    parameter_store& params = rec.run->params;
    params.fpar[fp::head] = size_of(data[0]);
    params.fpar[fp::tail] = size_of(data[1]);
    params.bpar[bp::swap] = static_cast<std::int8_t>(data[2] & 1);
    params.fpar[fp::rate] = 8000;
    rec.path = fuzz::write_input(data + 3, size - 3);
    rec.kind = kind_noh;
    if (open_sdf(rec))
        fuzz::read_all(rec);
    close_sdf(rec);
    return 0;
}
