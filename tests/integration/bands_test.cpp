// The third-octave band lines of whole runs: on the message stream in their
// usual form, or with --bands=FILE as CSV rows in FILE and nowhere else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/engine_test_support.h"
#include "../plot/plot_fixture.h"
#include "recording.h"

namespace {

constexpr int rate = 16000;

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

struct text_line {
    int i1, i2;
    std::vector<double> levels;
};

// The band lines among the messages: the lines after the header's rule
// that start with the two sample indexes.
std::vector<text_line> band_lines(const std::string& messages)
{
    std::vector<text_line> lines;
    for (const std::string& l : split(messages, '\n')) {
        if (l.size() < 15 || l[7] != ' ' || l.find_first_not_of(" -0123456789") != std::string::npos)
            continue;
        text_line t{};
        char* end = nullptr;
        t.i1 = static_cast<int>(std::strtol(l.c_str(), &end, 10));
        t.i2 = static_cast<int>(std::strtol(end, &end, 10));
        for (const char* p = end; *p != '\0'; p = end) {
            const double v = std::strtod(p, &end);
            if (end == p)
                break;
            t.levels.push_back(v);
        }
        lines.push_back(t);
    }
    return lines;
}

class Bands : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A vowel-like mixture, 0.5 s at 16 kHz, and the same at 8 kHz.
        auto mixture = [](int fs) {
            std::vector<std::int16_t> a = sweep_signal(
                0.5, fs, [](double) { return 300.0; }, 8000);
            const auto b = sweep_signal(
                0.5, fs, [](double) { return 2600.0; }, 3000);
            for (std::size_t i = 0; i < a.size(); ++i)
                a[i] = static_cast<std::int16_t>(a[i] + b[i]);
            return a;
        };
        write_wav("a.wav", mixture(rate), rate);
        write_wav("low.wav", mixture(8000), 8000);
    }
    EngineRun run(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"-Pps", "-o", "page.eps", "-q", "wrfile=1"});
        return run_words(words);
    }
};

TEST_F(Bands, LinesOnTheMessageStream)
{
    const EngineRun r = run({"a.wav"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        r.messages.find(";ANSI third-octave bands, window-width=7.5 ms\n"
                        ";   I1      I2      250         500         1000        2000        4000    \n"
                        ";==========================================================================\n"),
        std::string::npos)
        << r.messages;
    // One line per frame: every 5th of the 2550 columns.
    const auto lines = band_lines(r.messages);
    ASSERT_EQ(lines.size(), 510u);
    EXPECT_EQ(lines[0].i1, -60) << "the first frame starts half a window early";
    for (const text_line& l : lines) {
        EXPECT_EQ(l.i2 - l.i1, 120);
        ASSERT_EQ(l.levels.size(), 15u);
    }
}

TEST_F(Bands, BandFileHoldsTheSameLevelsAndNothingElseDoes)
{
    dir.write("two.mrp", "file a.wav\nfile low.wav\n");
    const EngineRun banded = run({"--bands=bands.csv", "two.mrp"});
    EXPECT_EQ(banded.status, 0);
    EXPECT_EQ(banded.messages.find("third-octave"), std::string::npos);
    EXPECT_TRUE(band_lines(banded.messages).empty());

    const auto text = band_lines(run({"two.mrp"}).messages);
    const auto rows = split(read_file("bands.csv"), '\n');
    ASSERT_EQ(rows.size(), text.size() + 1) << "one header row for both panels";
    EXPECT_EQ(rows[0].substr(0, 21), "time_s,200.0,250.0,31");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto fields = split(rows[i + 1] + ",", ',');
        ASSERT_EQ(fields.size(), 16u) << rows[i + 1];
        const double fs = i < 510 ? 16000.0 : 8000.0;
        EXPECT_NEAR(std::atof(fields[0].c_str()), (text[i].i1 + text[i].i2) / 2.0 / fs, 1e-6);
        for (std::size_t b = 0; b < 15; ++b) {
            if (b < text[i].levels.size()) {
                EXPECT_NEAR(std::atof(fields[b + 1].c_str()), text[i].levels[b], 0.505) << i << " band " << b;
            } else {
                EXPECT_EQ(fields[b + 1], "") << "above half the sample rate: " << i << " band " << b;
            }
        }
    }
    // At 8 kHz the ANSI line ends with band 13.
    EXPECT_EQ(text.back().levels.size(), 14u);
}

TEST_F(Bands, BandFileThatCannotBeCreatedIsFatal)
{
    const EngineRun r = run({"--bands=missing-dir/bands.csv", "a.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find("can't open output file missing-dir/bands.csv\n"), std::string::npos)
        << r.messages;
    EXPECT_EQ(read_file("page.eps").find("showpage"), std::string::npos) << "nothing is plotted";
}

TEST_F(Bands, BandFileThatTheRunReadsOrWritesIsRefused)
{
    dir.write("p.mrp", "file a.wav\n");
    const std::string mrp = read_file("p.mrp");
    const struct {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"--bands=p.mrp", "p.mrp"}, "output file p.mrp is the input file p.mrp\n"},
        {{"--bands=page.eps", "p.mrp"}, "band file page.eps is the output file page.eps\n"},
    };
    for (const auto& c : cases) {
        const EngineRun r = run(c.words);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
    }
    EXPECT_EQ(read_file("p.mrp"), mrp) << "the parameter file is left as it was";
}

TEST_F(Bands, BandFileThatCannotBeWrittenIsFatal)
{
    const EngineRun r = run({"--bands=/dev/full", "a.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find("error writing band file /dev/full: No space left on device\n"),
              std::string::npos)
        << r.messages;
}

TEST_F(Bands, EachRunChoosesAgain)
{
    run({"--bands=bands.csv", "a.wav"});
    const std::size_t rows = split(read_file("bands.csv"), '\n').size();
    EXPECT_EQ(rows, 511u) << "complete when the run returns";
    const EngineRun next = run({"a.wav"});
    EXPECT_EQ(band_lines(next.messages).size(), 510u) << "the next run writes to the message stream";
    EXPECT_EQ(split(read_file("bands.csv"), '\n').size(), rows);
}

}  // namespace
