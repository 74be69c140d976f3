// Pages drawn at once, call for call in turn, must each come out as they
// do when drawn alone: nothing of one page's sweep, pen, dither, text
// settings, tone curve, colour map, output buffer or files may reach the
// other.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace {

// Everything the device received, as text; the bands also go to the output
// file through the core's buffer.
struct kept_page : device_data {
    std::string record;
};

void keep(page_state& pg, const std::string& text)
{
    static_cast<kept_page&>(*pg.device_data).record += text + "\n";
}

void kept_image(page_state& pg, int x, int y, int w, int h, int n, const unsigned char* levels, const float*)
{
    const rgb_colour c = colour_of(pg, levels[0]);
    keep(pg, "image " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                 std::to_string(h) + " n=" + std::to_string(n) + " rgb " + std::to_string(c.r) + "," +
                 std::to_string(c.g) + "," + std::to_string(c.b));
}
void kept_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    std::string line = "polyline w=" + std::to_string(width);
    for (int i = 0; i < n; ++i)
        line += " " + std::to_string(xs[i]) + "," + std::to_string(ys[i]);
    keep(pg, line);
}
void kept_rect(page_state& pg, int x, int y, int w, int h)
{
    keep(pg, "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                 std::to_string(h));
}
void kept_raster(page_state& pg, const unsigned char* bytes, int count)
{
    keep(pg, "band " + std::to_string(plot_column(pg)) + " " + std::to_string(count));
    write_bytes(pg, bytes, static_cast<std::size_t>(count));
}
void kept_new_page(page_state& pg)
{
    keep(pg, "new_page " + std::to_string(page_number(pg)));
}
void kept_close(page_state& pg, int flag)
{
    keep(pg, "close " + std::to_string(flag) + " tone " + std::to_string(tone_curve(pg, 0.5)));
    write_text(pg, static_cast<kept_page&>(*pg.device_data).record.c_str());
}

constexpr device_ops vector_ops = {
    .dev_image = kept_image,
    .dev_polyline = kept_polyline,
    .dev_fill_rect = kept_rect,
    .dev_close = kept_close,
    .dev_raster = kept_raster,
    .dev_new_page = kept_new_page,
};
constexpr device_ops raster_ops = {
    .dev_close = kept_close, .dev_raster = kept_raster, .dev_new_page = kept_new_page};

// How one page is drawn; the two pages differ in every setting.
struct page_plan {
    bool raster;
    int dpi, bits;
    double text_size, up_a, up_b;
    int align;
    double widths[2];
    bool spread_positions;
    int cmap;
    float tone[3];
};

using step = std::function<void(page_state&)>;

// The plot as steps, each a few calls; positions stay alive in *positions.
std::vector<step> steps_of(const page_plan& p, const std::string& output, std::vector<float>& positions)
{
    constexpr int n = 16;
    positions.resize(n + 1);
    for (int i = 0; i <= n; ++i)
        positions[i] = p.spread_positions ? static_cast<float>(i * i) / (n * n) : static_cast<float>(i) / n;
    std::vector<step> steps;
    steps.push_back([p, output](page_state& pg) {
        ASSERT_EQ(message_of(open_output(pg, output.c_str())), "");
        pg.run->params.bpar[bp::cmap] = static_cast<std::int8_t>(p.cmap);
        pg.device_data = std::make_unique<kept_page>();
        plot_open_device(pg, {.xdpi = p.dpi,
                              .ydpi = p.dpi,
                              .xdots = 11 * p.dpi,
                              .ydots = 8 * p.dpi,
                              .bits_per_dot = p.bits,
                              .dot_size = 1.0 / p.dpi,
                              .ops = p.raster ? &raster_ops : &vector_ops});
        set_tone_curve(pg, p.tone[0], p.tone[1], p.tone[2]);
    });
    steps.push_back([p, &positions](page_state& pg) {
        text_size(pg, p.text_size);
        text_direction(pg, p.up_a, p.up_b);
        text_align(pg, p.align, 4);
        plot_set_image_positions(pg, positions.data());
    });
    for (int c = 0; c < 24; ++c) {
        steps.push_back([c](page_state& pg) {
            unsigned char levels[n + 1];
            for (int i = 0; i <= n; ++i)
                levels[i] = static_cast<unsigned char>((i * 37 + c * 11) % 256);
            plot_image(pg, levels, n, pg.device.ydpi, 2 * pg.device.ydpi, 1);
            plot_advance(pg, 1);
        });
    }
    for (int k = 0; k < 4; ++k) {
        steps.push_back([p, k](page_state& pg) {
            const double xs[3] = {0.2 + 0.3 * k, 1.0 + 0.2 * k, 2.5};
            const double ys[3] = {4.0, 4.5 + 0.1 * k, 3.0};
            plot_polyline(pg, 3, xs, ys, p.widths[k % 2]);
        });
        steps.push_back([k](page_state& pg) { plot_text(pg, 0.5 + k, 5.0, k % 2 ? "Az" : "m9"); });
    }
    steps.push_back([](page_state& pg) {
        plot_rect(pg, 3, pg.device.ydpi, 40, 20);
        plot_advance(pg, 600);
    });
    steps.push_back([](page_state& pg) { plot_end_page(pg); });
    steps.push_back([](page_state& pg) {
        text_direction(pg, 0, 0);  // refused, with a warning: the direction stays
        plot_text(pg, 1.0, 2.0, "page 2");
    });
    for (int c = 0; c < 8; ++c) {
        steps.push_back([c](page_state& pg) {
            const unsigned char levels[2] = {static_cast<unsigned char>(90 + 20 * c), 140};
            plot_image(pg, levels, 1, 0, pg.device.ydpi, 3);
            plot_advance(pg, 3);
        });
    }
    steps.push_back([](page_state& pg) { plot_advance(pg, 40); });
    steps.push_back([](page_state& pg) {
        plot_finish(pg);
        close_output(pg);
    });
    return steps;
}

// A vector page and two raster pages, so that both the vector and the raster
// records of one page meet another's.
constexpr int page_count = 3;
const page_plan plans[page_count] = {
    {false, 300, 1, 0.2, 0, 1, 1, {0.01, 0.03}, false, 1, {1.0f, 0.0f, 0.0f}},
    {true, 150, 1, 0.35, -1, 0, 3, {0.02, 0.05}, true, 2, {0.732f, 0.178f, 0.09f}},
    {true, 100, 1, 0.25, 0.6, 0.8, 2, {0.04, 0.015}, false, 4, {0.739f, -0.973f, 1.233f}},
};

// What a page left: its output file and its messages.
struct page_result {
    std::string output, messages;
};

// Draws every plan, alone (one after the other) or in turn, one step of each.
std::vector<page_result> draw(bool in_turn)
{
    const std::string dir = make_temp_dir();
    run_state runs[page_count];
    std::vector<std::unique_ptr<page_state>> pages;
    std::vector<std::unique_ptr<captured_streams>> streams;
    std::vector<std::vector<step>> steps(page_count);
    std::vector<float> positions[page_count];
    for (int i = 0; i < page_count; ++i) {
        pages.push_back(std::make_unique<page_state>(runs[i]));
        streams.push_back(std::make_unique<captured_streams>(*pages[i]));
        steps[i] = steps_of(plans[i], dir + "/page" + std::to_string(i), positions[i]);
    }
    if (in_turn) {
        for (std::size_t k = 0; k < steps[0].size(); ++k)
            for (int i = 0; i < page_count; ++i)
                steps[i][k](*pages[i]);
    } else {
        for (int i = 0; i < page_count; ++i)
            for (const step& s : steps[i])
                s(*pages[i]);
    }
    std::vector<page_result> results;
    for (int i = 0; i < page_count; ++i)
        results.push_back({read_file(dir + "/page" + std::to_string(i)), streams[i]->messages()});
    std::system(("rm -rf " + dir).c_str());
    return results;
}

TEST(TwoPages, DrawnInTurnEachComesOutAsItDoesAlone)
{
    const std::vector<page_result> alone = draw(false);
    const std::vector<page_result> in_turn = draw(true);
    for (int i = 0; i < page_count; ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i);
        EXPECT_GT(alone[i].output.size(), 1000u) << "the page was drawn";
        EXPECT_NE(alone[i].messages.find("*** Warning: Invalid character orientation\n"), std::string::npos);
        EXPECT_TRUE(in_turn[i].output == alone[i].output) << "the page differs when drawn in turn";
        EXPECT_EQ(in_turn[i].messages, alone[i].messages);
    }
    EXPECT_NE(alone[1].output, alone[2].output);
}

}  // namespace
