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

using colour_map_fn = rgb_colour (*)(int);

// Indexed by the value of cmap.
constexpr colour_map_fn colour_maps[] = {
    blue_green_red,
    listed<0>,  // viridis
    listed<1>,  // magma
    listed<2>,  // cividis
    inverted_grey,
};
constexpr int colour_map_count = sizeof colour_maps / sizeof colour_maps[0];

}  // namespace

int colour_map()
{
    const int map = sweep.strip_map >= 0 ? sweep.strip_map : bpar[bp::cmap];
    return map >= 0 && map < colour_map_count ? map : 0;
}

rgb_colour colour_on_map(int map, int level)
{
    const int v = level < 0 ? 0 : level > 255 ? 255 : level;
    return colour_maps[map >= 0 && map < colour_map_count ? map : 0](v);
}

rgb_colour colour_of(int level)
{
    return colour_on_map(colour_map(), level);
}
