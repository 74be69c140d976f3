// The EMF device: the records it writes, field by field, and a real EMF
// reader (emf2svg-conv) that must convert every file these tests write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot_fixture.h"

namespace {

std::int32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<std::int32_t>(v);
}

// One record after the header: its type and the fields after type and size.
struct emf_record {
    std::int32_t type = 0;
    std::vector<std::int32_t> fields;
    bool operator==(const emf_record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const emf_record& r)
{
    out << "{" << r.type << ":";
    for (std::int32_t f : r.fields)
        out << " " << f;
    return out << "}";
}

// The records after the 144-byte header; a size that does not fit fails.
std::vector<emf_record> records_of(const std::string& bytes)
{
    std::vector<emf_record> records;
    std::size_t at = 144;
    while (at + 8 <= bytes.size()) {
        emf_record r;
        r.type = le32(bytes, at);
        const std::int32_t size = le32(bytes, at + 4);
        EXPECT_TRUE(size >= 8 && size % 4 == 0 && at + size <= bytes.size()) << "record at " << at;
        if (size < 8 || at + size > bytes.size())
            break;
        for (std::int32_t i = 8; i < size; i += 4)
            r.fields.push_back(le32(bytes, at + i));
        records.push_back(r);
        at += static_cast<std::size_t>(size);
    }
    EXPECT_EQ(at, bytes.size()) << "records fill the file";
    return records;
}

enum : std::int32_t {
    eof = 14,
    moveto = 27,
    rectangle = 43,
    select = 37,
    brush = 39,
    remove = 40,
    lineto = 54,
    begin_path = 59,
    end_path = 60,
    stroke_path = 64,
    pen = 95,
};

emf_record pen_record(int width, std::int32_t colour)
{
    return {pen, {1, 56, 0, 56, 0, 0x00010000, width, 0, colour, 0, 0, 0}};
}

const emf_record select_pen = {select, {1}};
const emf_record end_of_file = {eof, {0, 16, 20}};

struct svg_result {
    bool ok = false;
    std::string svg;
};

// Converts an EMF file with emf2svg-conv.
svg_result convert_emf(const std::string& bytes)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.emf", bytes);
    const std::string command =
        "emf2svg-conv -i " + dir + "/in.emf -o " + dir + "/out.svg > " + dir + "/log.txt 2>&1";
    svg_result result;
    result.ok = std::system(command.c_str()) == 0;
    result.svg = read_file(dir + "/out.svg");
    std::system(("rm -rf " + dir).c_str());
    return result;
}

int occurrences(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

class EmfTest : public ::testing::Test {
  protected:
    void open_emf(int variant, int use_color = 0, device_init_fn init = emf_init)
    {
        run.settings.use_color = use_color;
        run.settings.device_kind = device_emf;
        run.settings.device_variant = variant;
        pg.device_init = init;
        plot_open(pg);
    }
    // The operations of the open device.
    const device_ops& ops() const { return *pg.device.ops; }
    // Closes the plot, checks that emf2svg-conv reads the file and returns
    // its bytes; svg receives the conversion.
    std::string finish(std::string* svg = nullptr)
    {
        plot_finish(pg);
        const std::string bytes = streams.output();
        const svg_result converted = convert_emf(bytes);
        EXPECT_TRUE(converted.ok) << "emf2svg-conv refused the file";
        if (svg != nullptr)
            *svg = converted.svg;
        return bytes;
    }
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
};

// emf2svg-conv refuses any metafile that creates no object (a header and a
// single move are refused too), so the empty file is checked field by field
// here instead of by the reader.
TEST_F(EmfTest, EmptyFileIsTheHeaderAndTheEndRecord)
{
    open_emf(0);
    plot_finish(pg);
    const std::string bytes = streams.output();
    ASSERT_EQ(bytes.size(), 164u);
    const std::int32_t header[] = {1, 144,   0,     0,          1100,       800, 0,
                                   0, 27940, 20320, 0x464D4520, 0x00010000, 164, 2};
    for (std::size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(le32(bytes, 4 * i), header[i]) << "field at " << 4 * i;
    EXPECT_EQ(bytes.substr(56, 4), std::string("\x08\0\0\0", 4)) << "nHandles 8, sReserved 0";
    const std::int32_t rest[] = {18, 108, 0, 1100, 800, 279, 203, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(rest); ++i)
        EXPECT_EQ(le32(bytes, 60 + 4 * i), rest[i]) << "field at " << 60 + 4 * i;
    std::string description;
    for (char c : std::string("KELDA MIRANO"))
        description += std::string{c, '\0'};
    description += std::string(12, '\0');
    EXPECT_EQ(bytes.substr(108, 36), description);
    EXPECT_EQ(records_of(bytes), std::vector<emf_record>{end_of_file});
}

TEST_F(EmfTest, VariantsSetTheDeviceSizeButNotTheFrame)
{
    struct row {
        int variant, w, h;
    };
    for (const row& r : {row{1, 1100, 800}, row{2, 2200, 1600}, row{3, 3300, 2400}}) {
        SCOPED_TRACE(r.variant);
        captured_streams local{pg};
        open_emf(r.variant);
        plot_finish(pg);
        const std::string bytes = local.output();
        ASSERT_EQ(bytes.size(), 164u);
        EXPECT_EQ(le32(bytes, 16), r.w);
        EXPECT_EQ(le32(bytes, 20), r.h);
        EXPECT_EQ(le32(bytes, 32), 27940);
        EXPECT_EQ(le32(bytes, 36), 20320);
        EXPECT_EQ(le32(bytes, 72), r.w);
        EXPECT_EQ(le32(bytes, 76), r.h);
        EXPECT_EQ(le32(bytes, 80), 279);
        EXPECT_EQ(le32(bytes, 84), 203);
    }
}

TEST_F(EmfTest, PolylinesAreStrokedPathsAndShareTheirPen)
{
    open_emf(0);
    const int xs[3] = {100, 200, 150};
    const int ys[3] = {100, 300, 50};
    ops().dev_polyline(pg, 3, xs, ys, 0.02);
    ops().dev_polyline(pg, 2, xs, ys, 0.02);
    ops().dev_polyline(pg, 2, xs, ys, 0.001);
    std::string svg;
    const std::string bytes = finish(&svg);
    const std::vector<emf_record> expected = {
        pen_record(2, 0),
        select_pen,
        {begin_path, {}},
        {moveto, {100, 700}},
        {lineto, {200, 500}},
        {lineto, {150, 750}},
        {end_path, {}},
        {stroke_path, {98, 498, 202, 752}},
        {begin_path, {}},
        {moveto, {100, 700}},
        {lineto, {200, 500}},
        {end_path, {}},
        {stroke_path, {98, 498, 202, 702}},
        {remove, {1}},
        pen_record(1, 0),
        select_pen,
        {begin_path, {}},
        {moveto, {100, 700}},
        {lineto, {200, 500}},
        {end_path, {}},
        {stroke_path, {99, 499, 201, 701}},
        end_of_file,
    };
    EXPECT_EQ(records_of(bytes), expected);
    EXPECT_EQ(le32(bytes, 48), static_cast<std::int32_t>(bytes.size())) << "nBytes rewritten";
    EXPECT_EQ(le32(bytes, 52), static_cast<std::int32_t>(expected.size()) + 1) << "nRecords rewritten";
    EXPECT_EQ(occurrences(svg, "<path"), 3) << svg;
}

TEST_F(EmfTest, RectangleBecomesALineAsThickAsItsSmallerSide)
{
    open_emf(0);
    ops().dev_fill_rect(pg, 100, 200, 12, 5);
    ops().dev_fill_rect(pg, 10, 20, 4, 30);
    const std::vector<emf_record> expected = {
        pen_record(6, 0), select_pen, {moveto, {100, 598}}, {lineto, {112, 598}}, {remove, {1}},
        pen_record(5, 0), select_pen, {moveto, {12, 780}},  {lineto, {12, 750}},  end_of_file,
    };
    EXPECT_EQ(records_of(finish()), expected);
}

TEST_F(EmfTest, ImageCellsTakeGreyOrColourBrushesAndReuseThem)
{
    struct row {
        int use_color, level;
        std::int32_t colour;
        const char* svg_fill;
    };
    const row rows[] = {
        {0, 0, 0x00FFFFFF, "#FFFFFF"}, {0, 255, 0x00000000, "#000000"}, {0, 100, 0x009B9B9B, "#9B9B9B"},
        {1, 0, 0x00FF0000, "#0000FF"}, {1, 128, 0x0000FF00, "#00FF00"}, {1, 255, 0x000001FE, "#FE0100"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.level + 1000 * r.use_color);
        captured_streams local{pg};
        open_emf(0, r.use_color);
        // 4 dots high at 100 dpi with 5 levels: one cell per dot, all of one level.
        const std::vector<unsigned char> levels(5, static_cast<unsigned char>(r.level));
        const float positions[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        ops().dev_image(pg, 50, 100, 3, 4, 4, levels.data(), positions);
        plot_finish(pg);
        const std::string bytes = local.output();
        const std::vector<emf_record> expected = {
            pen_record(1, r.colour),
            select_pen,
            {brush, {2, 0, r.colour, 0}},
            {select, {2}},
            {rectangle, {50, 700, 53, 700}},
            {rectangle, {50, 699, 53, 700}},
            {rectangle, {50, 698, 53, 699}},
            {rectangle, {50, 697, 53, 698}},
            end_of_file,
        };
        EXPECT_EQ(records_of(bytes), expected);
        const svg_result converted = convert_emf(bytes);
        EXPECT_TRUE(converted.ok);
        EXPECT_GE(occurrences(converted.svg, r.svg_fill), 1) << converted.svg;
        EXPECT_EQ(occurrences(converted.svg, "height=\"-"), 0) << "no cell is upside down";
    }
}

TEST_F(EmfTest, ChangingCellsChangeTheBrushAndDeleteTheOldOne)
{
    open_emf(0);
    const unsigned char levels[3] = {0, 0, 255};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    ops().dev_image(pg, 10, 10, 2, 3, 2, levels, positions);
    std::vector<std::int32_t> brush_colours;
    int deletes = 0, rectangles = 0;
    for (const emf_record& r : records_of(finish())) {
        brush_colours.insert(brush_colours.end(), r.type == brush ? 1 : 0, r.type == brush ? r.fields[2] : 0);
        deletes += r.type == remove && r.fields == std::vector<std::int32_t>{2};
        rectangles += r.type == rectangle;
    }
    EXPECT_EQ(rectangles, 3);
    ASSERT_GE(brush_colours.size(), 2u);
    EXPECT_EQ(brush_colours.front(), 0x00FFFFFF);
    EXPECT_EQ(brush_colours.back(), 0x00000000);
    EXPECT_EQ(deletes, static_cast<int>(brush_colours.size()) - 1) << "each new brush replaces the last";
}

TEST_F(EmfTest, StripOfOneCellTakesTheMeanOfItsLevels)
{
    open_emf(0);
    // One dot high: a single cell, whose fractions i / (m - 1) do not exist.
    const unsigned char levels[3] = {0, 255, 60};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    ops().dev_image(pg, 10, 10, 2, 1, 2, levels, positions);
    const std::int32_t grey = 255 - 105;  // (0 + 255 + 60) / 3
    const std::int32_t colour = grey | grey << 8 | grey << 16;
    const std::vector<emf_record> expected = {
        pen_record(1, colour),           select_pen,  {brush, {2, 0, colour, 0}}, {select, {2}},
        {rectangle, {10, 790, 12, 790}}, end_of_file,
    };
    EXPECT_EQ(records_of(finish()), expected);
}

TEST_F(EmfTest, WithoutAnOutputFileNothingIsWritten)
{
    streams.close_output();
    open_emf(0);
    const int xs[2] = {0, 10};
    ops().dev_polyline(pg, 2, xs, xs, 0.02);
    ops().dev_fill_rect(pg, 1, 1, 5, 5);
    plot_finish(pg);
    EXPECT_EQ(run.settings.output_file, nullptr);
    EXPECT_EQ(streams.messages(), "");
}

// The EMF device with a byte limit in place of the format's 4 GiB.
template <std::uint64_t limit> void emf_limited_to(page_state& pg)
{
    emf_init_with_limit(pg, limit);
}

// One rectangle makes a file of 264 bytes: the header (144), the pen (56),
// its selection (12), the move and the line (16 each) and the end (20). A
// record that would leave no room for the end stops the page at once, with
// one fatal failure kept on the page for the engine to write, and the file is
// never completed.
TEST_F(EmfTest, APageStopsAtTheRecordThatWouldPassTheByteLimit)
{
    const struct {
        device_init_fn init;
        std::uint64_t limit;
        std::size_t written;  // bytes in the file
        bool stopped;
    } cases[] = {
        {emf_init, 0xFFFFFFFFu, 264, false},   {emf_limited_to<264>, 264, 264, false},
        {emf_limited_to<263>, 263, 228, true}, {emf_limited_to<220>, 220, 200, true},
        {emf_limited_to<219>, 219, 144, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        run_state run_of_case;
        page_state page{run_of_case};
        captured_streams local{page};
        run_of_case.settings.device_kind = device_emf;
        page.device_init = c.init;
        plot_open(page);
        page.device.ops->dev_fill_rect(page, 100, 200, 12, 5);
        plot_finish(page);
        const std::string bytes = local.output();
        const std::string message =
            "EMF page 1 stopped at the format's limit of " + std::to_string(c.limit) + " bytes\n";
        EXPECT_EQ(local.messages(), "") << "the engine writes the failure";
        EXPECT_EQ(engine_status(run_of_case), 0);
        if (c.stopped) {
            EXPECT_EQ(bytes.size(), c.written);
            EXPECT_EQ(message_of(page.fault), message);
            ASSERT_TRUE(page.fault);
            EXPECT_EQ(page.fault->kind, failure_kind::fatal);
            EXPECT_EQ(le32(bytes, 48), 144) << "the header keeps the counts of the empty file";
        } else {
            EXPECT_EQ(bytes.size(), c.written);
            EXPECT_FALSE(page.fault);
            EXPECT_EQ(le32(bytes, 48), static_cast<std::int32_t>(bytes.size()));
        }
    }
}

// A fault met while the sweep hands objects over is kept once, however many
// records come after it, and nothing more of the page goes out: taking it
// leaves none behind, and later drawing makes no second one.
TEST_F(EmfTest, AByteLimitMetInTheSweepIsKeptOnceAndStopsThePage)
{
    open_emf(0, 0, emf_limited_to<400>);
    for (int i = 0; i < 20; ++i) {
        plot_rect(pg, 10 * i, 100, 5, 5);
        plot_advance(pg, 10);
    }
    const std::string stopped = streams.output();
    ASSERT_GT(stopped.size(), 144u);
    ASSERT_LE(stopped.size(), 400u);
    const outcome fault = take_fault(pg);
    EXPECT_EQ(message_of(fault), "EMF page 1 stopped at the format's limit of 400 bytes\n");
    EXPECT_FALSE(pg.fault) << "taken";

    for (int i = 0; i < 20; ++i) {
        plot_rect(pg, 300 + 10 * i, 100, 5, 5);
        plot_advance(pg, 10);
    }
    plot_end_page(pg);
    plot_finish(pg);
    EXPECT_FALSE(pg.fault) << "the stopped page meets no second fault";
    EXPECT_EQ(streams.output(), stopped);
    EXPECT_EQ(streams.messages(), "");
}

TEST_F(EmfTest, SweptPageConvertsWithItsPathsAndCells)
{
    open_emf(2);
    const double xs[3] = {1.0, 2.0, 3.0};
    const double ys[3] = {1.0, 2.0, 1.0};
    plot_polyline(pg, 3, xs, ys, 0.01);
    plot_rect(pg, 300, 300, 400, 10);
    plot_text(pg, 1.0, 5.0, "EMF");
    std::vector<unsigned char> levels(65);
    std::vector<float> positions(65);
    for (int i = 0; i <= 64; ++i) {
        levels[i] = static_cast<unsigned char>(4 * i);
        positions[i] = i / 64.0f;
    }
    plot_set_image_positions(pg, positions.data());
    for (int c = 0; c < 40; ++c) {
        plot_image(pg, levels.data(), 64, 200, 400, 1);
        plot_advance(pg, 1);
    }
    plot_advance_to(pg, 1000);
    std::string svg;
    const std::string bytes = finish(&svg);
    EXPECT_EQ(le32(bytes, 48), static_cast<std::int32_t>(bytes.size()));
    int strokes = 0, cells = 0;
    for (const emf_record& r : records_of(bytes)) {
        strokes += r.type == stroke_path;
        cells += r.type == rectangle;
    }
    EXPECT_EQ(cells, 40 * 200) << "400 dots high at 200 dpi: 200 cells per strip";
    EXPECT_GT(strokes, 2 + 4);
    EXPECT_GE(occurrences(svg, "<path"), strokes);
    EXPECT_EQ(occurrences(svg, "<rect"), cells) << "every cell is a filled rectangle";
    EXPECT_EQ(occurrences(svg, "height=\"-"), 0);
}

}  // namespace
