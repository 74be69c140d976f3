// Libraries that only some runs need (the figure devices' drawing library,
// the codec library) are opened by their sonames when a run first needs
// them, so that a run that needs neither does not pay for loading them and
// the libraries they bring.
#pragma once

#include <string>

// A library opened for the rest of the process (it is never closed), with
// the reason, when there is one, why it or one of its functions is missing.
struct shared_library {
    const char* soname = "";
    void* handle = nullptr;
    std::string why_not;  // empty while the library and every function asked for are there
};

// Opens soname with its symbols bound at once and kept to itself; on
// failure, the loader's reason is in why_not.
shared_library open_shared_library(const char* soname);

// The address of name in library; null, with the first missing name kept in
// why_not, when the library did not open or lacks it.
void* shared_symbol(shared_library& library, const char* name);

// Sets entry to library's function name (null when missing, as above).
template <class F> void bind_function(shared_library& library, const char* name, F*& entry)
{
    entry = reinterpret_cast<F*>(shared_symbol(library, name));
}
