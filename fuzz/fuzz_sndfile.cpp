// Fuzzes the codec-library probe and reader (FLAC, Ogg, MP3, AIFF, ...) with
// arbitrary files.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    recording& rec = fuzz::reader_recording();
    fuzz::reset(rec);
    (void)sndfile_probe(fuzz::head_of(data, size));
    rec.path = fuzz::write_input(data, size);
    rec.kind = kind_sndfile;
    if (open_sdf(rec))
        fuzz::read_all(rec);
    close_sdf(rec);
    return 0;
}
