// The page state, the conversions to dots and the tone curve.
#include <array>
#include <cstdio>
#include <utility>

#include "plot_core.h"

page_state::page_state(run_state& r) : run(&r), core(std::make_unique<page_core>()) {}

page_state::~page_state()
{
    // An output still open under a temporary name is an unfinished page: it
    // is removed, and its name leaves the process's table of temporaries.
    std::FILE*& file = run->settings.output_file;
    output_state_t& output = core->output;
    if (file != nullptr &&
        ((output.named && !output.replacing.temporary.empty()) || output.replacing.memory)) {
        output.replacing.file = file;
        close_replacement(output.replacing, false);
        file = nullptr;
    }
}

void set_fault(page_state& pg, failure f)
{
    if (!pg.fault)
        pg.fault = std::move(f);
}

outcome take_fault(page_state& pg)
{
    outcome taken = std::move(pg.fault);
    pg.fault.reset();
    return taken;
}

int x_to_dots(const page_state& pg, double inches)
{
    return guarded_int(pg.device.xdpi * inches);
}

int y_to_dots(const page_state& pg, double inches)
{
    return guarded_int(pg.device.ydpi * inches);
}

double get_dot_size(const page_state& pg)
{
    return pg.device.dot_size;
}

double tone_curve(const page_state& pg, double x)
{
    const tone_curve_t& tone = pg.core->tone;
    return ((tone.c3 * x + tone.c2) * x + tone.c1) * x;
}

std::array<float, 3> tone_coefficients(const page_state& pg)
{
    const tone_curve_t& tone = pg.core->tone;
    return {tone.c1, tone.c2, tone.c3};
}

void set_tone_curve(page_state& pg, float c1, float c2, float c3)
{
    pg.core->tone = {c1, c2, c3};
}
