// The initialisations of the device kinds; each fills plot_device.
#pragma once

void screen_init();
void emf_init();
void laserjet_init();
void impress_init();
void postscript_init();
void pdf_init();
void svg_init();
