// The initialisations of the device kinds; each fills plot_device.
#pragma once

void screen_init();
void emf_init();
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
