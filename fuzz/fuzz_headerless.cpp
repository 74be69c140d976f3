// Fuzzes the headerless reader: the first three bytes pick head, tail and
// swap, the rest is the file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    fuzz::reset();
    fpar[fp::head] = 8.0f * static_cast<std::int8_t>(data[0]);
    fpar[fp::tail] = 8.0f * static_cast<std::int8_t>(data[1]);
    bpar[bp::swap] = static_cast<std::int8_t>(data[2] & 1);
    fpar[fp::rate] = 8000;
    interp.sdf_path = fuzz::write_input(data + 3, size - 3);
    interp.file_kind = kind_noh;
    if (open_sdf()) fuzz::read_all();
    close_sdf();
    return 0;
}
