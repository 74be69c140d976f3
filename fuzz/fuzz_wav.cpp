// Fuzzes the probes and the reader of kind kind_wav with arbitrary files.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::run_kind(fuzz::reader_recording(), kind_wav, data, size);
    return 0;
}
