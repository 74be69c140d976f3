// The codec library's functions that the codec reader calls, from the
// library opened on the first recording that needs it: a run that reads
// only formats of our own never loads it, nor the codecs it brings.
#pragma once

#include <sndfile.h>

#include <string>

// Every function the reader calls is listed here, once: a call of one that is
// not does not link, as the engine does not link the library itself.
#define MIRANO_SNDFILE_CALLS(X) \
    X(sf_open_virtual) X(sf_close) X(sf_command) X(sf_seek) X(sf_readf_float) X(sf_readf_short)

struct sndfile_calls {
#define MIRANO_SNDFILE_ENTRY(name) decltype(&::name) name = nullptr;
    MIRANO_SNDFILE_CALLS(MIRANO_SNDFILE_ENTRY)
#undef MIRANO_SNDFILE_ENTRY
    std::string why_not;  // empty when every function is there
};

// The library's functions, found on the first call (thread-safely) and the
// same for the rest of the process; every one is null, and why_not says
// why, when the library or one of them is missing.
const sndfile_calls& sndfile_library();
