// Placeholder until the annotation commands land: lines are accepted unread.
#include "engine.h"

void draw_polyline_command(const char*) {}
void draw_text_command(const char*) {}
