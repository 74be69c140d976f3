// The voice tracks on the page: on several devices, the pitch and formant
// dots of a vowel of known F0 stand at the column of their frame's time (as
// the spectrogram's columns put it) and on the row of their value (the pitch
// axis, the frequency axis), and a white ring keeps them visible on the
// spectrogram's dark cells.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "landscape_page.h"
#include "pitch.h"
#include "recording.h"
#include "voice_tracks.h"

namespace {

using namespace page_reading;

constexpr int rate = 16000;
constexpr double f0 = 160.0;
// The panel in inches (xllc, yllc, xlen, ylen) and the time it shows.
constexpr double left = 1.25, bottom = 1.0, length = 8.0, height = 4.5;
constexpr double t0 = 0.3, t1 = 0.9;
constexpr double pitch_floor = 100, pitch_ceiling = 400;

// The centre of the ink (grey below 128) in the box of half-width reach
// around (x, y); NaN when there is none.
struct ink_centre {
    double x = NAN, y = NAN;
};
ink_centre ink_near(const landscape& page, double x, double y, int reach)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j) {
            const int px = static_cast<int>(std::lround(x)) + i, py = static_cast<int>(std::lround(y)) + j;
            if (page.at(px, py) < 128) {
                sx += px;
                sy += py;
                ++n;
            }
        }
    return n > 0 ? ink_centre{sx / n, sy / n} : ink_centre{};
}

// A mark expected on the page, in dots from its left and bottom edges.
struct mark {
    double x, y;
};

// Where a frame at t stands: its column as a spectrum's strip at t has it.
double column_of(double t, int dpi)
{
    return left * dpi + (t - t0) / (t1 - t0) * length * dpi;
}

class TrackMarks : public testing::Test {
  public:
    void SetUp() override
    {
        dir = make_temp_dir();
        samples = vowel_signal(f0, rate);
        write_wav(dir + "/v.wav", samples, rate);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    int mirano(const std::string& arguments)
    {
        const std::string command = "cd " + dir + " && env -u MIRANO " + MIRANO_BINARY + " --quiet " +
                                    arguments + " > stdout.txt 2> messages.txt";
        const int status = std::system(command.c_str());
        messages = read_file(dir + "/messages.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The page of a plot of the vowel with these assignments on a device.
    landscape page(const device_case& d, const std::string& assignments)
    {
        write_file(dir + "/v.mrp", "xlen=8\ngrid=0\ntmin=0.3\ntmax=0.9\npfloor=100\npceil=400\n" +
                                       assignments + "file v.wav\n");
        landscape p;
        std::string log;
        EXPECT_EQ(mirano(std::string(d.option) + " -o " + d.file + " v.mrp"), 0) << messages;
        EXPECT_TRUE(read_page(dir, d, p, log)) << log;
        return p;
    }

    // The voiced pitch frames well inside the tone, as marks on the pitch axis.
    std::vector<mark> pitch_marks(int dpi) const
    {
        const std::vector<double> x = samples_as_pascal(samples.data(), samples.size());
        const std::vector<float> xf(x.begin(), x.end());
        pitch_settings s;
        s.floor = pitch_floor;
        s.ceiling = pitch_ceiling;
        pitch_track track;
        EXPECT_FALSE(track_pitch(xf.data(), static_cast<long>(xf.size()), rate, s, track));
        std::vector<mark> marks;
        for (const pitch_frame& f : track.frames)
            if (f.f0 > 0 && f.time > t0 + 0.05 && f.time < t1 - 0.05) {
                EXPECT_NEAR(f.f0, f0, 1.0);
                marks.push_back(
                    {column_of(f.time, dpi),
                     (bottom + height * (f.f0 - pitch_floor) / (pitch_ceiling - pitch_floor)) * dpi});
            }
        return marks;
    }
    // The first formant of the frames well inside the tone, on the 0 .. 8 kHz axis.
    std::vector<mark> formant_marks(int dpi) const
    {
        formant_track track;
        EXPECT_FALSE(analyse_formants(samples_as_pascal(samples.data(), samples.size()), rate, {}, track));
        std::vector<mark> marks;
        for (const formant_frame& f : track.frames)
            if (f.count > 0 && f.time > t0 + 0.05 && f.time < t1 - 0.05) {
                EXPECT_NEAR(f.formants[0].frequency, 600, 60) << "F1 near its resonance";
                marks.push_back(
                    {column_of(f.time, dpi), (bottom + height * f.formants[0].frequency / 8000) * dpi});
            }
        return marks;
    }

    // The page in colour, upright (row 0 at the top), of a device that draws
    // colour marks: the Cairo PNG as it is, the PDF and the EMF rendered.
    rgb_image colour_page(const std::string& options, const char* file, const std::string& assignments)
    {
        write_file(dir + "/v.mrp", "xlen=8\ngrid=0\ntmin=0.3\ntmax=0.9\npfloor=100\npceil=400\n" +
                                       assignments + "file v.wav\n");
        EXPECT_EQ(mirano(options + " -o " + file + " v.mrp"), 0) << messages;
        const std::string path = dir + "/" + file;
        const std::string name = file;
        rgb_image image;
        std::string log;
        if (name.ends_with(".pdf")) {
            EXPECT_TRUE(render_pdf(path, 1, 300, image, &log)) << log;
        } else if (name.ends_with(".emf")) {
            EXPECT_EQ(run_command("emf2svg-conv -i " + path + " -o " + dir +
                                      "/emf.svg && rsvg-convert -b white " + "-f png -o " + dir +
                                      "/emf.png " + dir + "/emf.svg",
                                  &log),
                      0)
                << log;
            EXPECT_TRUE(read_png(dir + "/emf.png", image));
        } else {
            EXPECT_TRUE(read_png(path, image));
        }
        return image;
    }

    std::string dir;
    std::string messages;
    std::vector<std::int16_t> samples;
};

// The colour of landscape dot (x, y), counted from the page's left and foot.
rgb_colour colour_at(const rgb_image& image, double x, double y)
{
    const int column = static_cast<int>(std::lround(x)),
              row = image.height - 1 - static_cast<int>(std::lround(y));
    if (column < 0 || row < 0 || column >= image.width || row >= image.height)
        return {255, 255, 255};
    return image.at(column, row);
}

bool near_colour(rgb_colour a, rgb_colour b)
{
    return std::abs(a.r - b.r) <= 16 && std::abs(a.g - b.g) <= 16 && std::abs(a.b - b.b) <= 16;
}

std::string shown(rgb_colour c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The spectrogram left out, the marks are the only ink inside the panel.
TEST_F(TrackMarks, DotsStandOnTheirFramesColumnAndTheirValuesRow)
{
    const device_case cases[] = {devices[0], devices[2], devices[4], devices[5]};
    for (const device_case& d : cases) {
        SCOPED_TRACE(d.option);
        const struct {
            const char* assignments;
            std::vector<mark> marks;
        } tracks[] = {
            {"prspec=0\npitch=1\n", pitch_marks(d.dpi)},
            {"prspec=0\npitch=2\n", pitch_marks(d.dpi)},  // the line runs through each frame's point
            {"prspec=0\nformants=1\n", formant_marks(d.dpi)},
        };
        for (const auto& t : tracks) {
            SCOPED_TRACE(t.assignments);
            ASSERT_GT(t.marks.size(), 30u);
            const landscape p = page(d, t.assignments);
            const int reach = d.dpi / 25;
            for (const mark& m : t.marks) {
                const ink_centre c = ink_near(p, m.x, m.y, reach);
                // A spectrum's strip runs up to a few dots on from its time's column.
                EXPECT_NEAR(c.x, m.x + 1, d.dpi >= 300 ? 2.5 : 1.5) << m.x;
                EXPECT_NEAR(c.y, m.y, d.dpi >= 300 ? 2.0 : 1.0) << m.y;
            }
        }
    }
}

// The intensity contour in the energy panel: at the level of the analysis's
// frames, on the panel's scale (emin -40 to emax 0 dB re a full-scale square
// wave, 1 Pa at 16 bits), in place of the bars.
TEST_F(TrackMarks, IntensityTraceStandsAtItsLevelInTheEnergyPanel)
{
    intensity_track track;
    ASSERT_FALSE(analyse_intensity(samples_as_pascal(samples.data(), samples.size()), rate, {}, track));
    constexpr double energy_bottom = 5.75, energy_height = 0.25;
    const device_case cases[] = {devices[0], devices[4]};
    for (const device_case& d : cases) {
        SCOPED_TRACE(d.option);
        const landscape p = page(d, "bits=16\nprspec=0\nprwave=0\nintens=1\n");
        for (double t : {0.45, 0.6, 0.75}) {
            const std::size_t i =
                static_cast<std::size_t>(std::lround((t - track.grid.first) / track.grid.step));
            ASSERT_LT(i, track.frames.size());
            const double level = track.frames[i].level - 20 * std::log10(1 / 2e-5);
            ASSERT_GT(level, -35);
            const double row = (energy_bottom + energy_height * (level + 40) / 40) * d.dpi;
            const int x = static_cast<int>(column_of(t, d.dpi));
            double sum = 0;
            int n = 0;
            for (int y = static_cast<int>(energy_bottom * d.dpi) + 2;
                 y < (energy_bottom + energy_height) * d.dpi - 2; ++y)
                if (p.at(x, y) < 128) {
                    sum += y;
                    ++n;
                }
            ASSERT_GT(n, 0) << t;
            EXPECT_LE(n, 3) << "a trace, not a bar";
            EXPECT_NEAR(sum / n, row, 1.5) << t;
        }
    }
}

// Over the spectrogram the ring around each pitch dot is white where the
// cells are dark without the track.
TEST_F(TrackMarks, RingsKeepTheDotsVisibleOnDarkCells)
{
    const device_case& eps = devices[4];
    ASSERT_STREQ(eps.option, "-Pps");
    const landscape plain = page(eps, "dbrange=30\n");
    const landscape marked = page(eps, "dbrange=30\npitch=1\n");
    const int dot = static_cast<int>(std::lround(0.03 * eps.dpi)), ring = dot / 2 + 3;
    double plain_ring = 0, marked_ring = 0, marked_centre = 0;
    int n = 0;
    for (const mark& m : pitch_marks(eps.dpi)) {
        for (int d : {-ring, ring}) {
            plain_ring += plain.at(static_cast<int>(m.x), static_cast<int>(m.y) + d);
            marked_ring += marked.at(static_cast<int>(m.x), static_cast<int>(m.y) + d);
            n += 1;
        }
        marked_centre += marked.at(static_cast<int>(m.x), static_cast<int>(m.y));
    }
    ASSERT_GT(n, 0);
    EXPECT_LT(plain_ring / n, 128) << "the cells there are dark";
    EXPECT_GT(marked_ring / n, 230) << "the ring is white";
    EXPECT_LT(marked_centre / (n / 2), 30) << "the dot is black";
}

}  // namespace

namespace {

// On the devices that draw colour marks, over the spectrogram on every colour
// map and in grey: each pitch dot is blue and each first-formant dot
// vermillion at its frame's place, in a white frame where the cells beneath
// are dark.
TEST_F(TrackMarks, ColourDevicesDrawPitchBlueAndFormantsVermillionInWhiteFrames)
{
    const rgb_colour blue{0, 114, 178}, vermillion{213, 94, 0}, white{255, 255, 255};
    const struct {
        const char* options;
        const char* file;
        const char* assignments;
        bool frames_whole = true;
    } cases[] = {
        {"-Ppng", "page.png", ""},
        {"-Ppdf", "page.pdf", ""},
        {"-c -Ppdf", "page.pdf", "cmap=0\n"},
        {"-c -Ppng", "page.png", "cmap=1\n"},
        {"-c -Ppng", "page.png", "cmap=2\n"},
        {"-c -Ppng", "page.png", "cmap=3\n"},
        {"-c -Ppng", "page.png", "cmap=4\n"},
        // The metafile draws each image strip on its own, once the sweep has
        // passed it, so a mark drawn too early lies under the strip after it.
        // Its rectangles are lines with round ends, which spill into the frame.
        {"-c -Pemf3", "page.emf", "cmap=1\n", false},
    };
    const int dpi = 300;
    const std::vector<mark> pitch = pitch_marks(dpi), formants = formant_marks(dpi);
    ASSERT_GT(pitch.size(), 30u);
    ASSERT_GT(formants.size(), 30u);
    // From a mark's centre to the middle of its frame: half the mark and
    // half the frame's width (0.012 inch).
    const int pitch_frame = 9 / 2 + 2, formant_frame = 7 / 2 + 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.assignments);
        const rgb_image p =
            colour_page(c.options, c.file, std::string("dbrange=30\npitch=1\nformants=1\n") + c.assignments);
        ASSERT_GT(p.width, 0);
        const struct {
            const std::vector<mark>& marks;
            rgb_colour colour;
            int frame;
        } tracks[] = {{pitch, blue, pitch_frame}, {formants, vermillion, formant_frame}};
        for (const auto& t : tracks) {
            int coloured = 0, framed = 0;
            for (const mark& m : t.marks) {
                coloured += near_colour(colour_at(p, m.x + 1, m.y), t.colour);
                framed += near_colour(colour_at(p, m.x + 1, m.y - t.frame), white) &&
                          near_colour(colour_at(p, m.x + 1, m.y + t.frame), white);
            }
            EXPECT_EQ(coloured, static_cast<int>(t.marks.size()))
                << shown(colour_at(p, t.marks[0].x + 1, t.marks[0].y)) << " at the first mark";
            EXPECT_EQ(framed, c.frames_whole ? static_cast<int>(t.marks.size()) : framed);
        }
    }
}

// On the grey devices the tracks tell apart by shape: pitch dots are filled,
// formant dots open squares, white inside a black outline.
TEST_F(TrackMarks, GreyDevicesDrawFilledPitchDotsAndOpenFormantSquares)
{
    const device_case cases[] = {devices[0], devices[2], devices[4]};
    for (const device_case& d : cases) {
        SCOPED_TRACE(d.option);
        const landscape p = page(d, "prspec=0\npitch=1\nformants=1\n");
        const int reach = d.dpi / 25;
        const struct {
            std::vector<mark> marks;
            bool filled;
        } tracks[] = {{pitch_marks(d.dpi), true}, {formant_marks(d.dpi), false}};
        for (const auto& t : tracks) {
            SCOPED_TRACE(t.filled ? "pitch" : "formants");
            int as_drawn = 0;
            for (const mark& m : t.marks) {
                const ink_centre c = ink_near(p, m.x, m.y, reach);
                ASSERT_FALSE(std::isnan(c.x)) << m.x;
                const int centre =
                    p.at(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
                as_drawn += t.filled ? centre < 128 : centre > 128;
            }
            EXPECT_EQ(as_drawn, static_cast<int>(t.marks.size()));
        }
    }
}

// The coloured pitch line runs blue through each voiced frame's point, on
// a white casing either side of it, over dark cells too.
TEST_F(TrackMarks, ColouredPitchLineRunsOnAWhiteCasing)
{
    const rgb_colour blue{0, 114, 178}, white{255, 255, 255};
    const struct {
        const char* options;
        const char* file;
    } cases[] = {{"-Ppdf", "page.pdf"}, {"-c -Ppng", "page.png"}, {"-c -Pemf3", "page.emf"}};
    const std::vector<mark> marks = pitch_marks(300);
    ASSERT_GT(marks.size(), 30u);
    // The line is 4.5 dots wide, its casing 4 dots more on either side.
    const int casing = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const rgb_image p = colour_page(c.options, c.file, "dbrange=30\npitch=2\n");
        ASSERT_GT(p.width, 0);
        int on_line = 0, cased = 0;
        for (const mark& m : marks) {
            on_line += near_colour(colour_at(p, m.x + 1, m.y), blue);
            cased += near_colour(colour_at(p, m.x + 1, m.y - casing), white) &&
                     near_colour(colour_at(p, m.x + 1, m.y + casing), white);
        }
        EXPECT_EQ(on_line, static_cast<int>(marks.size()));
        EXPECT_EQ(cased, static_cast<int>(marks.size()));
    }
}

// On a device of colour marks the intensity trace is bluish green, and
// nothing in the energy panel's columns is left black.
TEST_F(TrackMarks, IntensityTraceIsBluishGreenOnColourDevices)
{
    constexpr double energy_bottom = 5.75, energy_height = 0.25;
    const rgb_colour green{0, 158, 115};
    const rgb_image p = colour_page("-Ppdf", "page.pdf", "bits=16\nprspec=0\nprwave=0\nintens=1\n");
    ASSERT_GT(p.width, 0);
    for (double t : {0.45, 0.6, 0.75}) {
        const int x = static_cast<int>(column_of(t, 300));
        int traced = 0, black = 0;
        for (int y = static_cast<int>(energy_bottom * 300) + 2; y < (energy_bottom + energy_height) * 300 - 2;
             ++y) {
            const rgb_colour c = colour_at(p, x, y);
            traced += near_colour(c, green);
            black += c.r < 60 && c.g < 60 && c.b < 60;
        }
        EXPECT_GT(traced, 0) << t;
        EXPECT_EQ(black, 0) << t;
    }
}

// Over the spectrogram on a device that is handed its image strips one by
// one, every mark stands whole in its ring: the 9-dot pitch squares filled,
// the 7-dot formant squares open (a 2-dot outline around 3 by 3 white dots).
TEST_F(TrackMarks, MarksStandWholeOverTheSpectrogram)
{
    const device_case& eps = devices[4];
    ASSERT_STREQ(eps.option, "-Pps");
    const landscape p = page(eps, "dbrange=30\npitch=1\nformants=1\n");
    const struct {
        std::vector<mark> marks;
        int ink;
    } tracks[] = {{pitch_marks(eps.dpi), 9 * 9}, {formant_marks(eps.dpi), 7 * 7 - 3 * 3}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.ink);
        int whole = 0;
        for (const mark& m : t.marks) {
            int ink = 0;
            for (int dx = -6; dx <= 6; ++dx)
                for (int dy = -6; dy <= 6; ++dy)
                    ink += p.at(static_cast<int>(std::lround(m.x + 1)) + dx,
                                static_cast<int>(std::lround(m.y)) + dy) < 128;
            whole += ink == t.ink;
        }
        EXPECT_EQ(whole, static_cast<int>(t.marks.size()));
    }
}

// The screen page in colour keeps palette entries of its own for the marks'
// colours, on every map: each pitch dot and first-formant dot has its colour
// within a dot of its frame's place (the marks are 2 or 3 dots across), its
// column of colour ends on white above and below, and the spectrogram's
// cells away from the marks keep the colours they have without them.
TEST_F(TrackMarks, ScreenPageDrawsColourMarksAndKeepsTheSpectrogramsColours)
{
    const rgb_colour blue{0, 114, 178}, vermillion{213, 94, 0}, white{255, 255, 255};
    const device_case& screen = devices[0];
    ASSERT_STREQ(screen.option, "-Pco");
    const int dpi = screen.dpi;
    const std::vector<mark> pitch = pitch_marks(dpi), formants = formant_marks(dpi);
    ASSERT_GT(pitch.size(), 30u);
    ASSERT_GT(formants.size(), 30u);
    const struct {
        const std::vector<mark>& marks;
        rgb_colour colour;
    } tracks[] = {{pitch, blue}, {formants, vermillion}};
    for (const char* map : {"cmap=0\n", "cmap=2\n", "cmap=4\n"}) {
        SCOPED_TRACE(map);
        const std::string options = "-c " + std::string(screen.option);
        const rgb_image plain = colour_page(options, screen.file, std::string("dbrange=30\n") + map);
        const rgb_image p =
            colour_page(options, screen.file, std::string("dbrange=30\npitch=1\nformants=1\n") + map);
        ASSERT_GT(p.width, 0);
        ASSERT_EQ(p.width, plain.width);
        for (const auto& t : tracks) {
            int framed = 0;
            for (const mark& m : t.marks) {
                // The dot of the colour nearest the mark's place, a dot off at most.
                int x = 0, y = 0;
                double nearest = 2;
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j) {
                        const int cx = static_cast<int>(std::lround(m.x + 1)) + i,
                                  cy = static_cast<int>(std::lround(m.y)) + j;
                        const double d = std::hypot(cx - m.x - 1, cy - m.y);
                        if (colour_at(p, cx, cy) == t.colour && d < nearest)
                            nearest = d, x = cx, y = cy;
                    }
                int top = y, foot = y;
                while (colour_at(p, x, top + 1) == t.colour)
                    ++top;
                while (colour_at(p, x, foot - 1) == t.colour)
                    --foot;
                framed +=
                    nearest < 2 && colour_at(p, x, top + 1) == white && colour_at(p, x, foot - 1) == white;
            }
            EXPECT_EQ(framed, static_cast<int>(t.marks.size())) << shown(t.colour);
        }
        // The panel's rows that no mark comes near.
        int compared = 0, changed = 0;
        for (int y = static_cast<int>(bottom * dpi) + 2; y < (bottom + height) * dpi - 2; ++y) {
            bool near_mark = false;
            for (const auto& t : tracks)
                for (const mark& m : t.marks)
                    near_mark = near_mark || std::abs(m.y - y) < 8;
            if (near_mark)
                continue;
            for (int x = static_cast<int>(left * dpi) + 2; x < (left + length) * dpi - 2; ++x) {
                ++compared;
                changed += !near_colour(colour_at(p, x, y), colour_at(plain, x, y));
            }
        }
        EXPECT_GT(compared, 10000);
        EXPECT_EQ(changed, 0);
    }
}

}  // namespace
