// The device initialisations by device kind. They stand alone in this file
// so that a test build can compile it with the skeleton device's kind added
// (MIRANO_SKELETON_DEVICE) in place of the library's.
#include "device_list.h"
#include "devices.h"

device_init_fn device_init_of(int kind)
{
    // A switch rather than a table of pointers: the choice is code, and no
    // table of addresses needs relocating at load time.
    switch (kind) {
#define MIRANO_KIND_INIT(kind) \
    case device_##kind: return kind##_init;
        MIRANO_DEVICE_KINDS(MIRANO_KIND_INIT)
#undef MIRANO_KIND_INIT
#ifdef MIRANO_SKELETON_DEVICE
    case device_skeleton: return skeleton_init;  // HACKING.md's skeleton, in the test build only
#endif
    default: return nullptr;
    }
}
