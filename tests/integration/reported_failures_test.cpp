// A failure that a layer returns reaches the run's message stream through the
// engine: once, where it stands among the run's other lines, with the run's
// exit status and the end of its first error where they belong.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../engine/engine_test_support.h"
#include "../failure_tables.h"
#include "../text_count.h"
#include "engine.h"
#include "engine_failures.h"
#include "recording.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    return lines;
}

device_init_fn no_device(int)
{
    return nullptr;
}

class ReportedFailures : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        constexpr int rate = 16000;
        write_wav("short.wav", sweep_signal(0.02, rate, [](double) { return 2000.0; }), rate);
        // A header with no data chunk, which the WAV reader refuses.
        write_wav("whole.wav", sweep_signal(0.01, rate, [](double) { return 2000.0; }), rate);
        dir.write("trunc.wav", read_all("whole.wav").substr(0, 30));
        dir.write("empty.wav", "");
    }

    static std::string read_all(const std::string& path)
    {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    // Runs the words with the engine's messages caught apart from standard
    // error, which the type detection writes to.
    std::string run_caught(const std::vector<std::string>& words, int& status)
    {
        std::vector<const char*> argv{"mirano"};
        for (const std::string& w : words)
            argv.push_back(w.c_str());
        std::FILE* caught = std::tmpfile();
        EXPECT_NE(caught, nullptr);
        if (caught == nullptr)
            return {};
        testing::internal::CaptureStderr();
        status = run_engine_with_messages(eng, caught, static_cast<int>(argv.size()), argv.data());
        testing::internal::GetCapturedStderr();
        std::rewind(caught);
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, caught)) > 0;)
            text.append(buffer, n);
        std::fclose(caught);
        return text;
    }
};

TEST(EngineFailures, EveryTextIsOneWholeLineOfItsOwn)
{
    expect_whole_distinct_messages(engine_failure_texts);
}

TEST_F(ReportedFailures, EachLayersFailureIsWrittenOnceInItsPlace)
{
    const struct {
        const char* name;
        std::vector<std::string> words;
        const char* parameters;  // reads.mrp; nullptr: none
        bool without_device;
        const char* failure;                // the line of the failure the case is about
        std::vector<std::string> messages;  // the whole stream, line by line
        const char* first_error;            // the line the run's first error ends with
        int status;
    } cases[] = {
        {"unreadable recordings",
         {"-q", "-Pps", "-o", "page.eps", "reads.mrp"},
         "file trunc.wav\nfile empty.wav\nfile short.wav\n",
         false,
         "can't read WAV file trunc.wav: no data chunk\n",
         {"MRP file: reads.mrp\n", "can't read WAV file trunc.wav: no data chunk\n",
          "can't open file trunc.wav\n", "invalid time range\n", "can't read empty.wav: empty file\n"},
         "can't open file trunc.wav\n",
         2},
        {"output file",
         {"-q", "-Pps", "-o", "missing/page.eps", "short.wav"},
         nullptr,
         false,
         "can't open output file missing/page.eps\n",
         {"can't open output file missing/page.eps\n"},
         "can't open output file missing/page.eps\n",
         1},
        {"refused set-up",
         {"-Pps", "-o", "page.eps", "reads.mrp"},
         "tmin=1000\nfile short.wav\ntmin=0\nfile short.wav\n",
         false,
         "invalid time range\n",
         {"MRP file: reads.mrp\n", "invalid time range\n",
          "FFT speech spectrograph           speech filename: short.wav \n",
          "sampling rate =       16.000 kHz        ADC = 16 bits (signed)\n",
          "print rate    =      425.000 in/sec\n", "file length   =      320 samples =    0.020 sec\n",
          "window width  =      120 samples =    7.500 msec\n",
          "FFT width     =      256 samples =   16.000 msec\n", "frequency range from 0 to 8000 Hz\n"},
         "invalid time range\n",
         2},
        {"band file",
         {"-q", "-Pps", "-o", "page.eps", "wrfile=1", "--bands=/dev/full", "short.wav"},
         nullptr,
         false,
         "error writing band file /dev/full: No space left on device\n",
         {"WAV file: short.wav\n", "error writing band file /dev/full: No space left on device\n"},
         "error writing band file /dev/full: No space left on device\n",
         1},
        {"page file",
         {"-q", "-o", "/dev/null", "tpage=0.01", "short.wav"},
         nullptr,
         false,
         "page 2 not written: /dev/null is not a file to number pages after\n",
         {"WAV file: short.wav\n", "page 1 written to /dev/null (1050 by 800 pixels)\n",
          "page 2 not written: /dev/null is not a file to number pages after\n"},
         "page 2 not written: /dev/null is not a file to number pages after\n",
         1},
        {"device",
         {"-q", "-Pps", "-o", "page.eps", "reads.mrp"},
         "plot 1 1 2 2\nfile short.wav\n",
         true,
         "Invalid printer selection: 4\n",
         {"MRP file: reads.mrp\n", "Invalid printer selection: 4\n"},
         "Invalid printer selection: 4\n",
         1},
        {"long option",
         {"--frob", "short.wav"},
         nullptr,
         false,
         "unknown option --frob; see --help\n",
         {"unknown option --frob; see --help\n"},
         "unknown option --frob; see --help\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parameters != nullptr)
            dir.write("reads.mrp", c.parameters);
        eng.choose_device = c.without_device ? no_device : device_init_of;
        int status = -1;
        const std::string messages = run_caught(c.words, status);
        eng.choose_device = device_init_of;
        EXPECT_EQ(status, c.status) << messages;
        EXPECT_EQ(count_of(messages, c.failure), 1) << messages;
        EXPECT_EQ(lines_of(messages), c.messages) << messages;
        const std::size_t at = messages.find(c.first_error);
        ASSERT_NE(at, std::string::npos) << messages;
        EXPECT_EQ(engine_first_error_end(eng.run), static_cast<long>(at + std::string(c.first_error).size()))
            << messages;
    }
}

}  // namespace
