// The output devices: the initialisation of each kind, which fills
// pg.device with the page and the device's constant table of operations and
// makes the device's instance in pg.device_data.
#pragma once

#include <cstdint>

#include "device_list.h"
#include "plot.h"

// The initialisation of a device kind (device_list.h); nullptr for a kind
// that names no device. The engine stores it in pg.device_init.
device_init_fn device_init_of(int kind);

// The 10.5 by 8 inch page at 300 dots per inch, one bit a dot, with the
// operations of a device.
constexpr plot_device_t page_at_300_dpi(const device_ops& operations)
{
    return {
        .xdpi = 300,
        .ydpi = 300,
        .xdots = 3150,
        .ydots = 2400,
        .bits_per_dot = 1,
        .dot_size = 1.0 / 300,
        .ops = &operations,
    };
}

// Each kind K of the device list has its initialisation K_init.
#define MIRANO_KIND_INIT(kind) void kind##_init(page_state& pg);
MIRANO_DEVICE_KINDS(MIRANO_KIND_INIT)
#undef MIRANO_KIND_INIT

// The most bytes an EMF file may hold: the format's 4 GiB less one.
constexpr std::uint64_t emf_format_byte_limit = 0xFFFFFFFFu;
// emf_init with a lower limit in place of the format's, so that a test can
// reach it without writing gigabytes.
void emf_init_with_limit(page_state& pg, std::uint64_t byte_limit);

#ifdef MIRANO_SKELETON_DEVICE
// HACKING.md's skeleton device, in the test build of the device table only;
// its kind follows the shipped kinds.
constexpr int device_skeleton = device_kind_count;
void skeleton_init(page_state& pg);
#endif
