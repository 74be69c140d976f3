// Fuzzes the codec-library probe and reader (FLAC, Ogg, MP3, AIFF, ...) with
// arbitrary files.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset();
    (void)sndfile_probe(fuzz::head_of(data, size));
    interp.sdf_path = fuzz::write_input(data, size);
    interp.file_kind = kind_sndfile;
    if (open_sdf())
        fuzz::read_all();
    close_sdf();
    return 0;
}
