/*
 * Looks up the listed Cairo and Fontconfig functions by name, once, into a static table that
 * callers share by reference.
 */
#include "cairo_library.h"

#include "shared_library.h"

namespace {

cairo_calls find_calls()
{
    shared_library cairo = open_shared_library("libcairo.so.2");
    shared_library fontconfig = open_shared_library("libfontconfig.so.1");
    cairo_calls calls;
#define MIRANO_CAIRO_BIND(name) bind_function(cairo, #name, calls.name);
    MIRANO_CAIRO_CALLS(MIRANO_CAIRO_BIND)
#undef MIRANO_CAIRO_BIND
#define MIRANO_FONTCONFIG_BIND(name) bind_function(fontconfig, #name, calls.name);
    MIRANO_FONTCONFIG_CALLS(MIRANO_FONTCONFIG_BIND)
#undef MIRANO_FONTCONFIG_BIND
    const std::string& why = !cairo.why_not.empty() ? cairo.why_not : fontconfig.why_not;
    if (!why.empty()) {
        // Drops the pointers already bound, so the table is never half filled; why refers to a
        // library object's text, which this reset leaves intact.
        calls = {};
        calls.why_not = why;
    }
    return calls;
}

}  // namespace

const cairo_calls& cairo_api()
{
    static const cairo_calls found = find_calls();
    return found;
}
