// Third-octave band levels: the header lines, the band sums against an
// independent double-precision transform, tones, both edge sets, short
// lines, the silent frame and the CSV rows of a band file.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace {

using analysis_test::PanelFixture;
using analysis_test::succeeded;

// The edges as published: EQUAL (toba 0) and ANSI (toba 1).
const double equal_edges[16] = {177,  223,  281,  354,  445,  561,  707,  891,
                                1122, 1414, 1782, 2245, 2828, 3564, 4490, 5657};
const double ansi_edges[16] = {180,  224,  280,  355,  450,  560,  710,  900,
                               1120, 1400, 1800, 2240, 2800, 3550, 4500, 5600};

struct written_line {
    int i1 = 0, i2 = 0;
    std::vector<double> levels;
};

// Parses one band line: "%7d %7d" then "%4.0f" values.
written_line parse_line(const std::string& text)
{
    written_line l;
    const char* p = text.c_str();
    char* end = nullptr;
    l.i1 = static_cast<int>(std::strtol(p, &end, 10));
    l.i2 = static_cast<int>(std::strtol(end, &end, 10));
    for (p = end; *p != '\0' && *p != '\n'; p = end) {
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        l.levels.push_back(v);
    }
    return l;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The signal of a frame: a sum of tones (frequency, amplitude) on an offset.
std::vector<int> tones(int w, double fs, const std::vector<std::pair<double, double>>& parts, int offset = 0)
{
    std::vector<int> s(w);
    for (int t = 0; t < w; ++t) {
        double v = offset;
        for (const auto& [f, a] : parts)
            v += a * std::sin(2.0 * M_PI * f * t / fs + 0.3);
        s[t] = static_cast<int>(std::lround(v));
    }
    return s;
}

class ThirdOctave : public PanelFixture {
  protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        char pattern[] = "/tmp/mirano-bands-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
    }
    void TearDown() override
    {
        close_band_file(ps);
        std::remove(path_.c_str());
        PanelFixture::TearDown();
    }
    // A frame of w samples at fs, analysed with an FFT of n points and the
    // given window; the frame covers samples 1000 .. 1000 + w - 1.
    void frame(const std::vector<int>& samples, float fs, int n, int window_type)
    {
        rec.sample_rate = fs;
        const int w = static_cast<int>(samples.size());
        sp.kernel.window_width = w;
        sp.kernel.fft_width = n;
        sp.kernel.bin_count = n / 2 + 1;
        build_window_table(sp, window_type, w);
        for (int i = 0; i < w; ++i)
            sp.kernel.frame_buffer[i] = samples[i];
        sp.spectrograph.sample_position = 1000 + w;
    }
    // The one band line written for the current frame.
    written_line line()
    {
        const std::size_t before = messages().size();
        write_band_line(ps);
        const std::string text = messages().substr(before);
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
        written_line l = parse_line(text);
        EXPECT_EQ(text.size(), 16 + 4 * l.levels.size()) << "widths " << text;
        return l;
    }
    // Independent band sums: a direct transform in double of the windowed
    // frame (offset dc_nominal), bins f = k fs / n with edge[b] <= f <
    // edge[b + 1], for bins narrower than every band.
    std::vector<double> reference_levels(const std::vector<int>& s, double fs, int n, const double* edge)
    {
        std::vector<double> sums(15, 0.0);
        std::vector<bool> reached(15, false);
        for (int k = 1; k <= n / 2; ++k) {
            const double f = k * fs / n;
            std::complex<double> x = 0;
            for (std::size_t t = 0; t < s.size(); ++t)
                x += (s[t] - static_cast<double>(rec.dc_nominal)) * sp.kernel.window_table[t] *
                     std::polar(1.0, -2.0 * M_PI * k * static_cast<double>(t) / n);
            for (int b = 0; b < 15; ++b)
                if (f >= edge[b] && f < edge[b + 1]) {
                    sums[b] += std::norm(x);
                    reached[b] = true;
                }
        }
        std::vector<double> levels;
        for (int b = 0; b < 15 && reached[b]; ++b)
            levels.push_back(sums[b] < 1e-40 ? -400.0 : 10.0 * std::log10(sums[b]));
        return levels;
    }
    std::string path_;
};

TEST_F(ThirdOctave, HeaderLines)
{
    rec.sample_rate = 16000;
    sp.kernel.window_width = 120;
    const struct {
        int toba;
        const char* first;
    } cases[] = {{0, ";EQUAL third-octave bands, window-width=7.5 ms\n"},
                 {1, ";ANSI third-octave bands, window-width=7.5 ms\n"}};
    for (const auto& c : cases) {
        bpar[bp::toba] = static_cast<std::int8_t>(c.toba);
        const std::size_t before = messages().size();
        write_band_header(ps);
        EXPECT_EQ(messages().substr(before),
                  std::string(c.first) +
                      ";   I1      I2      250         500         1000        2000        4000    \n"
                      ";==========================================================================\n");
    }
}

TEST_F(ThirdOctave, LevelsMatchAnIndependentTransform)
{
    // A speech-like mixture on an offset; the levels are taken from
    // dc_nominal whatever rmdc says, and without the high-frequency emphasis.
    rec.dc_nominal = 2048;
    sp.wave.dc_measured = 1900;
    bpar[bp::rmdc] = 1;
    bpar[bp::hfemph] = 1;
    const struct {
        float fs;
        int w, n, window, toba;
    } cases[] = {
        {16000, 1024, 1024, 1, 0}, {16000, 700, 1024, 2, 1}, {10000, 256, 256, 1, 0},
        {10000, 200, 256, 0, 1},   {12000, 400, 512, 1, 0},  {8000, 256, 256, 1, 1},
    };
    for (const auto& c : cases) {
        bpar[bp::toba] = static_cast<std::int8_t>(c.toba);
        const auto s = tones(c.w, c.fs, {{230, 900}, {700, 300}, {1900, 120}, {3300, 40}, {4700, 60}}, 2048);
        frame(s, c.fs, c.n, c.window);
        const written_line l = line();
        EXPECT_EQ(l.i1, 1000);
        EXPECT_EQ(l.i2, 1000 + c.w);
        const auto expected = reference_levels(s, c.fs, c.n, c.toba ? ansi_edges : equal_edges);
        ASSERT_EQ(l.levels.size(), expected.size()) << c.fs;
        for (std::size_t b = 0; b < expected.size(); ++b)
            EXPECT_NEAR(l.levels[b], expected[b], 0.5 + 0.1) << "band " << b << " fs " << c.fs;

        // The CSV rows carry the same levels unrounded: within 0.1 dB.
        ASSERT_TRUE(succeeded(open_band_file(ps, path_.c_str())));
        write_band_header(ps);
        write_band_line(ps);
        ASSERT_TRUE(succeeded(close_band_file(ps)));
        const auto rows = lines_of(read_text(path_));
        ASSERT_EQ(rows.size(), 2u);
        std::vector<double> csv;
        std::istringstream row(rows[1]);
        std::string field;
        std::getline(row, field, ',');
        EXPECT_NEAR(std::atof(field.c_str()), (1000 + c.w / 2.0) / c.fs, 1e-6) << "the frame's centre";
        while (std::getline(row, field, ','))
            if (!field.empty())
                csv.push_back(std::atof(field.c_str()));
        ASSERT_EQ(csv.size(), expected.size());
        for (std::size_t b = 0; b < expected.size(); ++b)
            EXPECT_NEAR(csv[b], expected[b], 0.1) << "band " << b << " fs " << c.fs;
    }
}

TEST_F(ThirdOctave, TonesAreLoudestInTheirBands)
{
    const double centres[15] = {200,  250,  315,  400,  500,  630,  800, 1000,
                                1250, 1600, 2000, 2500, 3150, 4000, 5000};
    auto loudest_nearby = [](const std::vector<double>& v, int band) {
        for (int b = band - 2; b <= band + 2; ++b)
            if (b != band && b >= 0 && b < static_cast<int>(v.size()) && v[b] >= v[band])
                return false;
        return true;
    };
    for (int toba : {0, 1}) {
        bpar[bp::toba] = static_cast<std::int8_t>(toba);
        for (int band = 0; band < 15; ++band) {
            frame(tones(1024, 16000, {{centres[band], 8000}}), 16000, 1024, 1);
            const written_line l = line();
            ASSERT_EQ(l.levels.size(), 15u);
            EXPECT_TRUE(loudest_nearby(l.levels, band)) << "toba " << toba << " tone " << centres[band];
        }
        // Two tones: each one's band stands out of its neighbourhood.
        frame(tones(1024, 16000, {{315, 6000}, {2500, 3000}}), 16000, 1024, 1);
        const written_line l = line();
        EXPECT_TRUE(loudest_nearby(l.levels, 2)) << toba;
        EXPECT_TRUE(loudest_nearby(l.levels, 11)) << toba;
    }
}

TEST_F(ThirdOctave, LinesEndWithTheHighestBin)
{
    // Bands above half the sample rate are not written; below the first
    // edge the line holds only I1 and I2.
    const struct {
        float fs;
        int n, toba;
        std::size_t count;
    } cases[] = {
        {10000, 256, 0, 15},  // the last band closed by the end, 4490 .. 5000 Hz
        {8000, 256, 1, 14},   // ANSI band 13 (3550 .. 4500) ends the line
        {8000, 256, 0, 14},   // EQUAL band 13 (3564 .. 4490)
        {11400, 256, 1, 15},  // the top band reaches 5700 Hz, past its edge
        {400, 8, 0, 1},       // one bin at 200 Hz
        {300, 8, 1, 0},       // nothing at or above 180 Hz
    };
    for (const auto& c : cases) {
        bpar[bp::toba] = static_cast<std::int8_t>(c.toba);
        frame(tones(c.n, c.fs, {{c.fs / 5, 1000}}), c.fs, c.n, 1);
        EXPECT_EQ(line().levels.size(), c.count) << c.fs << " toba " << c.toba;
    }
}

TEST_F(ThirdOctave, BinsWiderThanBandsGiveEachLowBandTheBinAboveIt)
{
    // 250 Hz bins: the bin that closes a band opens the next one, so a tone
    // in bin 2 (500 Hz) is written as band 2 (the 315 Hz band).
    bpar[bp::toba] = 0;
    frame(tones(64, 16000, {{500, 10000}}), 16000, 64, 0);
    const written_line l = line();
    ASSERT_EQ(l.levels.size(), 15u);
    EXPECT_EQ(l.levels[0], -400) << "band 0 is closed before any bin enters it";
    for (int b = 0; b < 15; ++b) {
        if (b != 2) {
            EXPECT_LT(l.levels[b], l.levels[2] - 60) << b;
        }
    }
    const double bin_2 = std::norm(std::complex<double>(0, 0.5 * 64 * 10000));  // |X_2|^2 of the tone
    EXPECT_NEAR(l.levels[2], 10 * std::log10(bin_2), 0.6);
}

TEST_F(ThirdOctave, SilentFrameIsMinus400)
{
    rec.dc_nominal = 128;  // unsigned 8-bit silence
    bpar[bp::rmdc] = 1;
    sp.wave.dc_measured = 120;
    for (int toba : {0, 1}) {
        bpar[bp::toba] = static_cast<std::int8_t>(toba);
        frame(std::vector<int>(256, 128), 10000, 256, 1);
        const written_line l = line();
        EXPECT_EQ(l.levels, std::vector<double>(15, -400.0));
    }
}

TEST_F(ThirdOctave, BandFileHeaderRowsAndShortRows)
{
    ASSERT_TRUE(succeeded(open_band_file(ps, path_.c_str())));
    bpar[bp::toba] = 1;
    rec.sample_rate = 8000;
    write_band_header(ps);
    frame(tones(256, 8000, {{1000, 1000}}), 8000, 256, 1);
    write_band_line(ps);
    write_band_header(ps);  // a second panel with the same edges: no new header row
    bpar[bp::toba] = 0;
    write_band_header(ps);
    write_band_line(ps);
    ASSERT_TRUE(succeeded(close_band_file(ps)));
    EXPECT_EQ(messages(), "") << "nothing but the file gets the band lines";
    const auto rows = lines_of(read_text(path_));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              "time_s,200.0,250.0,315.0,400.0,500.0,630.0,800.0,1000.0,1250.0,1600.0,2000.0,2500.0,3150.0,"
              "4000.0,5000.0");
    EXPECT_EQ(rows[2],
              "time_s,198.4,250.0,315.0,396.9,500.0,630.0,793.7,1000.0,1259.9,1587.4,2000.0,2519.8,3174.8,"
              "4000.0,5039.7");
    for (int r : {1, 3}) {
        // Fourteen bands below 4000 Hz, and an empty field for the last.
        EXPECT_EQ(std::count(rows[r].begin(), rows[r].end(), ','), 15) << rows[r];
        EXPECT_EQ(rows[r].back(), ',') << rows[r];
        EXPECT_EQ(rows[r].substr(0, 9), "0.141000,") << "the frame's centre, 1128 / 8000 s";
    }
}

TEST_F(ThirdOctave, BandFileThatCannotBeCreated)
{
    const outcome unopened = open_band_file(ps, "/nonexistent-dir/bands.csv");
    ASSERT_TRUE(unopened.has_value());
    EXPECT_EQ(unopened->kind, failure_kind::fatal);
    EXPECT_EQ(unopened->message, "can't open output file /nonexistent-dir/bands.csv\n");
    EXPECT_EQ(messages(), "") << "the engine writes the failure";
    rec.sample_rate = 16000;
    sp.kernel.window_width = 120;
    write_band_header(ps);
    EXPECT_NE(messages().find("third-octave bands"), std::string::npos) << "the lines stay on message_stream";
}

// A write that fails is told once, when the file is closed: the failure is
// returned, fatal, and nothing is written to message_stream.
TEST_F(ThirdOctave, BandFileWriteFailureIsReturnedAtTheClose)
{
    ASSERT_TRUE(succeeded(open_band_file(ps, "/dev/full")));
    rec.sample_rate = 8000;
    write_band_header(ps);
    frame(tones(256, 8000, {{1000, 1000}}), 8000, 256, 1);
    for (int i = 0; i < 1000; ++i)  // past any buffering
        write_band_line(ps);
    const outcome unwritten = close_band_file(ps);
    ASSERT_TRUE(unwritten.has_value());
    EXPECT_EQ(unwritten->kind, failure_kind::fatal);
    EXPECT_EQ(unwritten->message, "error writing band file /dev/full: No space left on device\n");
    EXPECT_EQ(messages(), "");
    EXPECT_TRUE(succeeded(close_band_file(ps))) << "closed: nothing more to tell";
}

}  // namespace
