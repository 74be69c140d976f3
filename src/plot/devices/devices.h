// The initialisations of the device kinds; each fills plot_device.
#pragma once

#include <cstdint>

#include "plot.h"

// The 10.5 by 8 inch page at 300 dots per inch, one bit a dot, with the
// operations of a device.
constexpr plot_device_t page_at_300_dpi(plot_device_t operations)
{
    operations.xdpi = operations.ydpi = 300;
    operations.xdots = 3150;
    operations.ydots = 2400;
    operations.bits_per_dot = 1;
    operations.dot_size = 1.0 / 300;
    return operations;
}

void screen_init();
void emf_init();
// The most bytes an EMF file may hold: the format's 4 GiB less one unless a
// test sets it lower.
void set_emf_byte_limit(std::uint64_t limit);
void laserjet_init();
void impress_init();
void postscript_init();
void pdf_init();
void svg_init();

#ifdef MIRANO_SKELETON_DEVICE
#include "device_list.h"

// HACKING.md's skeleton device, in the test build of the device table only;
// its kind follows the shipped kinds.
constexpr int device_skeleton = device_kind_count;
void skeleton_init();
#endif
