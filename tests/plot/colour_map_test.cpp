// The colour maps: lightness order of every map, the blue-green-red scale
// unchanged for every level, and the maps reaching the PostScript and EMF
// pages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot_fixture.h"

namespace {

// CIELAB L* of sRGB bytes (D65 white).
double lightness(const rgb_colour& c)
{
    auto linear = [](int byte) {
        const double u = byte / 255.0;
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    const double f = y > 216.0 / 24389 ? std::cbrt(y) : (24389.0 / 27 * y + 16) / 116;
    return 116 * f - 16;
}

// The scale of coloured PostScript images, written out from its definition.
rgb_colour blue_green_red(int v)
{
    const int r = v >= 128 ? 2 * v - 256 : 0;
    const int b = v >= 128 ? 0 : 255 - 2 * v;
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(255 - b - r),
            static_cast<unsigned char>(b)};
}

// Selects the device of kind for the next plot_open, as the engine does.
void choose_device(page_state& pg, int kind)
{
    pg.run->settings.device_kind = kind;
    pg.run->settings.device_variant = 0;
    pg.device_init = device_init_of(kind);
}

class ColourMaps : public testing::Test {
  protected:
    run_state run;
    page_state pg{run};
    rgb_colour on_map(int map, int level)
    {
        pg.run->params.bpar[bp::cmap] = static_cast<std::int8_t>(map);
        return colour_of(pg, level);
    }
};

TEST_F(ColourMaps, EveryMapRisesInLightnessFromItsFirstEntryToItsLast)
{
    struct map_case {
        int map;
        const char* name;
        rgb_colour first, last;
    };
    const map_case maps[] = {
        {1, "viridis", {68, 1, 84}, {253, 231, 37}},
        {2, "magma", {0, 0, 4}, {252, 253, 191}},
        {3, "cividis", {0, 34, 78}, {254, 232, 56}},
        {4, "inverted grey", {0, 0, 0}, {255, 255, 255}},
    };
    for (const map_case& m : maps) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(on_map(m.map, 0), m.first);
        EXPECT_EQ(on_map(m.map, 255), m.last);
        for (int v = 1; v < 256; ++v)
            EXPECT_GT(lightness(on_map(m.map, v)), lightness(on_map(m.map, v - 1))) << "level " << v;
    }
}

TEST_F(ColourMaps, MapZeroAndUnknownMapsKeepTheBlueGreenRedScale)
{
    for (int map : {0, -1, 5, 127}) {
        SCOPED_TRACE(map);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(on_map(map, v), blue_green_red(v)) << "level " << v;
    }
    // Levels outside 0..255 take the nearest end.
    EXPECT_EQ(on_map(1, -40), on_map(1, 0));
    EXPECT_EQ(on_map(1, 300), on_map(1, 255));
}

TEST_F(ColourMaps, AssignedByNameOnItsOwnFourCharacters)
{
    std::string text = "CMAP=3";
    assign_parameter(run.params, run.settings.message_stream, text.data());
    EXPECT_EQ(pg.run->params.bpar[bp::cmap], 3);
    EXPECT_EQ(pg.run->params.fpar[fp::contrast], 0.5f) << "no float parameter shares cmap's prefix";
}

// The hex samples of a uniform strip of one level on the PostScript page,
// with colour on or off.
std::string postscript_samples(page_state& pg, int level, int use_color)
{
    captured_streams streams{pg};
    pg.date_text = "Tue Dec 15 06:29:18 2026\n";
    pg.run->settings.use_color = use_color;
    choose_device(pg, device_postscript);
    plot_open(pg);
    const std::vector<unsigned char> levels(3, static_cast<unsigned char>(level));
    pg.device.ops->dev_image(pg, 0, 0, 1, 10, 2, levels.data(), nullptr);
    pg.device.ops->dev_close(pg, 1);
    const std::string out = streams.output();
    const std::size_t image = out.find(use_color ? " CS\n" : " GS\n");
    return image == std::string::npos ? std::string() : out.substr(image + 4, use_color ? 6 : 2);
}

std::string hex_of(const rgb_colour& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

TEST_F(ColourMaps, PostScriptColoursEveryLevelOnTheChosenMap)
{
    for (int map = 0; map <= 4; ++map) {
        SCOPED_TRACE(map);
        for (int v = 0; v < 256; v += map == 0 ? 1 : 17) {
            pg.run->params.bpar[bp::cmap] = static_cast<std::int8_t>(map);
            const rgb_colour expected = map == 0 ? blue_green_red(v) : on_map(map, v);
            ASSERT_EQ(postscript_samples(pg, v, 1), hex_of(expected)) << "level " << v;
        }
    }
    // Without colour the map changes nothing: level 200 is grey 37.
    pg.run->params.bpar[bp::cmap] = 1;
    EXPECT_EQ(postscript_samples(pg, 200, 0), "37");
}

// The brush colours (0x00BBGGRR) that an EMF creates, in order.
std::vector<std::uint32_t> emf_brush_colours_of(const std::string& out)
{
    auto u32 = [&out](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(out[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(out[at + 3])) << 24;
    };
    std::vector<std::uint32_t> colours;
    for (std::size_t at = 0; at + 8 <= out.size();) {
        const std::uint32_t type = u32(at), size = u32(at + 4);
        if (size < 8 || at + size > out.size())
            break;
        if (type == 39 && size == 24)  // EMR_CREATEBRUSHINDIRECT: slot, style, colour, hatch
            colours.push_back(u32(at + 16));
        at += size;
    }
    return colours;
}

// The brush colours of a uniform strip of one level in an EMF.
std::vector<std::uint32_t> emf_brush_colours(page_state& pg, int level)
{
    captured_streams streams{pg};
    pg.run->settings.use_color = 1;
    choose_device(pg, device_emf);
    plot_open(pg);
    const std::vector<unsigned char> levels(3, static_cast<unsigned char>(level));
    pg.device.ops->dev_image(pg, 10, 10, 2, 100, 2, levels.data(), nullptr);
    pg.device.ops->dev_close(pg, 1);
    return emf_brush_colours_of(streams.output());
}

TEST_F(ColourMaps, EmfBrushesTakeTheChosenMap)
{
    for (int map = 0; map <= 4; ++map) {
        SCOPED_TRACE(map);
        pg.run->params.bpar[bp::cmap] = static_cast<std::int8_t>(map);
        const rgb_colour c = map == 0 ? blue_green_red(200) : on_map(map, 200);
        EXPECT_EQ(emf_brush_colours(pg, 200),
                  (std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.r | c.g << 8 | c.b << 16)}));
    }
}

// Two plots on one page: a strip of level 200 drawn under cmap=2, then one
// under cmap=4 chosen before the sweep has passed the first. Each keeps its
// plot's map on the page.
std::string strips_of_two_plots(page_state& pg, int device_kind)
{
    captured_streams streams{pg};
    pg.date_text = "Tue Dec 15 06:29:18 2026\n";
    pg.run->settings.use_color = 1;
    choose_device(pg, device_kind);
    plot_open(pg);
    const std::vector<unsigned char> levels(3, 200);
    pg.run->params.bpar[bp::cmap] = 2;
    plot_image(pg, levels.data(), 2, 10, 100, 2);
    pg.run->params.bpar[bp::cmap] = 4;
    plot_advance(pg, 2);
    plot_image(pg, levels.data(), 2, 10, 100, 2);
    plot_advance(pg, 100);
    plot_finish(pg);
    return streams.output();
}

TEST_F(ColourMaps, EachStripKeepsTheMapOfItsPlot)
{
    const rgb_colour magma = on_map(2, 200), grey = on_map(4, 200);
    const std::string eps = strips_of_two_plots(pg, device_postscript);
    const std::size_t first = eps.find(" CS\n"), second = eps.find(" CS\n", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(eps.substr(first + 4, 6), hex_of(magma));
    EXPECT_EQ(eps.substr(second + 4, 6), hex_of(grey));

    auto brush = [](const rgb_colour& c) { return static_cast<std::uint32_t>(c.r | c.g << 8 | c.b << 16); };
    EXPECT_EQ(emf_brush_colours_of(strips_of_two_plots(pg, device_emf)),
              (std::vector<std::uint32_t>{brush(magma), brush(grey)}));
}

}  // namespace
