// The colour maps of coloured images: the blue-green-red scale, three listed
// perceptual maps and an inverted grey, chosen by the parameter cmap.
#include "colour_map.h"

#include "parameters.h"
#include "plot_core.h"

namespace {

// 0 blue, 128 green, 255 red (254, 1, 0): the scale of coloured PostScript.
rgb_colour blue_green_red(int v)
{
    const int r = v >= 128 ? 2 * v - 256 : 0;
    const int b = v >= 128 ? 0 : 255 - 2 * v;
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(255 - b - r),
            static_cast<unsigned char>(b)};
}

template <int map> rgb_colour listed(int v)
{
    const unsigned char* entry = listed_colour_maps[map][v];
    return {entry[0], entry[1], entry[2]};
}

// Silence black, the loudest level white.
rgb_colour inverted_grey(int v)
{
    const auto g = static_cast<unsigned char>(v);
    return {g, g, g};
}

// The maps by the value of cmap.
constexpr int colour_map_count = 5;

rgb_colour map_colour(int map, int v)
{
    switch (map) {
    case 1: return listed<0>(v);  // viridis
    case 2: return listed<1>(v);  // magma
    case 3: return listed<2>(v);  // cividis
    case 4: return inverted_grey(v);
    default: return blue_green_red(v);
    }
}

}  // namespace

int colour_map(const page_state& pg)
{
    const int strip_map = pg.core->sweep.strip_map;
    const int map = strip_map >= 0 ? strip_map : pg.run->params.bpar[bp::cmap];
    return map >= 0 && map < colour_map_count ? map : 0;
}

rgb_colour colour_on_map(int map, int level)
{
    const int v = level < 0 ? 0 : level > 255 ? 255 : level;
    return map_colour(map, v);
}

rgb_colour colour_of(const page_state& pg, int level)
{
    return colour_on_map(colour_map(pg), level);
}

void plot_colour(page_state& pg, rgb_colour c)
{
    pg.core->sweep.pen = c;
}

bool plot_draws_colour(const page_state& pg)
{
    return pg.core->sweep.ready && pg.device.colour_marks;
}

rgb_colour mark_colour(const page_state& pg)
{
    return pg.core->sweep.mark;
}
