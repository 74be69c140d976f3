#include "shared_library.h"

#include <dlfcn.h>

shared_library open_shared_library(const char* soname)
{
    shared_library library;
    library.soname = soname;
    library.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
        const char* why = dlerror();
        library.why_not = why != nullptr ? why : std::string(soname) + ": cannot be opened";
    }
    return library;
}

void* shared_symbol(shared_library& library, const char* name)
{
    if (library.handle == nullptr)
        return nullptr;
    void* address = dlsym(library.handle, name);
    if (address == nullptr && library.why_not.empty())
        library.why_not = std::string(library.soname) + " has no function " + name;
    return address;
}
