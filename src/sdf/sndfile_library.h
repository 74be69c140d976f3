// The codec library, loaded when a file first needs it rather than at every
// start of the program: most runs read formats of our own, and loading the
// library with its codecs costs a few milliseconds. Inside the sampled-data
// subsystem only.
#pragma once

#include <sndfile.h>

// The library's procedures that the codec reader calls.
struct sndfile_library {
    SNDFILE* (*open_virtual)(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user);
    int (*close)(SNDFILE* sf);
    int (*command)(SNDFILE* sf, int command, void* data, int size);
    sf_count_t (*readf_short)(SNDFILE* sf, short* ptr, sf_count_t frames);
    sf_count_t (*readf_float)(SNDFILE* sf, float* ptr, sf_count_t frames);
    sf_count_t (*seek)(SNDFILE* sf, sf_count_t frames, int whence);
};

// The library, loaded at the first call (safe from any thread); null when it
// or one of its procedures cannot be found, and on every later call then.
const sndfile_library* codec_library();
