// Loads the codec library by its shared-object name and finds its procedures.
#include "sndfile_library.h"

#include <dlfcn.h>

namespace {

template <typename F> bool find(void* handle, const char* name, F& procedure)
{
    procedure = reinterpret_cast<F>(dlsym(handle, name));
    return procedure != nullptr;
}

const sndfile_library* load()
{
    static sndfile_library library;
    void* handle = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    // The library stays loaded for the rest of the process.
    if (find(handle, "sf_open_virtual", library.open_virtual) && find(handle, "sf_close", library.close) &&
        find(handle, "sf_command", library.command) && find(handle, "sf_readf_short", library.readf_short) &&
        find(handle, "sf_readf_float", library.readf_float) && find(handle, "sf_seek", library.seek))
        return &library;
    dlclose(handle);
    return nullptr;
}

}  // namespace

const sndfile_library* codec_library()
{
    static const sndfile_library* const library = load();
    return library;
}
