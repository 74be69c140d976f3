// The initialisations of the five device kinds; each fills plot_device.
#pragma once

void screen_init();
void emf_init();
void laserjet_init();
void impress_init();
void postscript_init();
