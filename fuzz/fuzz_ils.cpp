// Fuzzes the ILS and token-file probe and reader: the first byte picks the
// token, the rest is the file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    recording& rec = fuzz::reader_recording();
    fuzz::reset(rec);
    rec.run->params.fpar[fp::token] = static_cast<float>(static_cast<std::int8_t>(data[0]));
    const int kind = probe_head(fuzz::head_of(data + 1, size - 1));
    rec.path = fuzz::write_input(data + 1, size - 1);
    rec.kind = kind == kind_tok ? kind_tok : kind_ils;
    if (open_sdf(rec))
        fuzz::read_all(rec);
    close_sdf(rec);
    return 0;
}
