/*
 * Looks up the codec library's functions by name at run time, from the header's macro list, into
 * one shared table.
 */
#include "sndfile_library.h"

#include "shared_library.h"

namespace {

sndfile_calls find_calls()
{
    shared_library library = open_shared_library("libsndfile.so.1");
    sndfile_calls calls;
#define MIRANO_SNDFILE_BIND(name) bind_function(library, #name, calls.name);
    MIRANO_SNDFILE_CALLS(MIRANO_SNDFILE_BIND)
#undef MIRANO_SNDFILE_BIND
    if (!library.why_not.empty()) {
        // Some pointers may already be bound; clearing them all lets callers test why_not alone.
        calls = {};
        calls.why_not = library.why_not;
    }
    return calls;
}

}  // namespace

const sndfile_calls& sndfile_library()
{
    static const sndfile_calls found = find_calls();
    return found;
}
