// Shared set-up of the sampled-data tests: a recording of its own for each
// case, a scratch directory, byte builders for the formats no tool writes any more,
// and capture of the messages.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base.h"
#include "parameters.h"
#include "sdf.h"

using bytes = std::vector<std::uint8_t>;

// An open's answer as the test output shows it.
inline void PrintTo(const open_result& r, std::ostream* os)
{
    *os << (r.opened ? "opened" : "not opened");
    if (r.failure)
        *os << (r.says_all ? ", says all: " : ", then the caller's line: ")
            << ::testing::PrintToString(r.failure->message);
}

// An open that failed with its message for an unreadable file: says_all
// tells whether the message is everything, or the caller adds its line.
inline void expect_unreadable(const open_result& r, const std::string& message, bool says_all)
{
    EXPECT_FALSE(r.opened);
    ASSERT_TRUE(r.failure.has_value());
    EXPECT_EQ(r.failure->kind, failure_kind::unreadable);
    EXPECT_EQ(r.failure->message, message);
    EXPECT_EQ(r.says_all, says_all);
}

// The signal every real-producer fixture holds (see make-sdf-fixtures.sh).
inline int fixture_signal(int i)
{
    return 256 * ((37 * i) % 201 - 100);
}
constexpr int fixture_samples = 600;

inline std::string fixture(const std::string& name)
{
    return std::string(MIRANO_SOURCE_DIR) + "/tests/fixtures/sdf/" + name;
}

// The bytes of a fixture; empty when it cannot be read.
inline bytes fixture_bytes(const std::string& name)
{
    bytes b;
    std::FILE* f = std::fopen(fixture(name).c_str(), "rb");
    if (f == nullptr)
        return b;
    for (int c; (c = std::fgetc(f)) != EOF;)
        b.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return b;
}

// A test-case name from a file name or description: every character but
// letters and digits becomes '_'.
inline std::string case_name(std::string text)
{
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}

// Little- and big-endian appenders.
inline void put16(bytes& b, unsigned v, bool big = false)
{
    if (big) {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    } else {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}
inline void put32(bytes& b, std::uint32_t v, bool big = false)
{
    if (big) {
        put16(b, v >> 16, true);
        put16(b, v & 0xFFFF, true);
    } else {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    }
}
inline void put_float(bytes& b, float f, bool big = false)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(b, u, big);
}
inline void put_double(bytes& b, double d, bool big = false)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    if (big) {
        put32(b, static_cast<std::uint32_t>(u >> 32), true);
        put32(b, static_cast<std::uint32_t>(u), true);
    } else {
        put32(b, static_cast<std::uint32_t>(u));
        put32(b, static_cast<std::uint32_t>(u >> 32));
    }
}
inline void put_text(bytes& b, const char* s)
{
    b.insert(b.end(), s, s + std::strlen(s));
}
inline void set16(bytes& b, std::size_t off, unsigned v, bool big = false)
{
    bytes w;
    put16(w, v, big);
    b[off] = w[0];
    b[off + 1] = w[1];
}
inline void set32(bytes& b, std::size_t off, std::uint32_t v, bool big = false)
{
    bytes w;
    put32(w, v, big);
    std::memcpy(&b[off], w.data(), 4);
}

// a followed by b.
inline bytes cat(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 16-bit samples 0, 1, 2, ... n-1 with an offset, in the given byte order.
inline bytes ramp16(int n, int first = 0, bool big = false)
{
    bytes b;
    for (int i = 0; i < n; ++i)
        put16(b, static_cast<unsigned>(first + i) & 0xFFFF, big);
    return b;
}

// A fresh state for every case: a run and a recording of its own (defaults,
// no file open, dc_nominal 0), messages captured, and a rate prompt that
// reads an empty answer.
class SdfTest : public ::testing::Test {
  protected:
    run_state run;
    recording rec{run};

    void SetUp() override
    {
        messages_ = std::tmpfile();
        run.settings.message_stream = messages_;
        answer("");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tail = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : tail)
            if (c == '/')
                c = '_';
        // A directory of its own, so that runs of the suite at the same time
        // (other build trees) never share one.
        std::string pattern = ::testing::TempDir() + "sdf-" + tail + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        close_sdf(rec);
        close_tsd(rec);
        run.settings.message_stream = stderr;
        rec.sample_rate_input = stdin;
        if (answers_)
            std::fclose(answers_);
        std::fclose(messages_);
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)std::system(cmd.c_str());
    }

    // What the rate prompt will read.
    void answer(const std::string& text)
    {
        if (answers_)
            std::fclose(answers_);
        answers_ = std::tmpfile();
        std::fputs(text.c_str(), answers_);
        std::rewind(answers_);
        rec.sample_rate_input = answers_;
    }

    // Everything written to message_stream so far.
    std::string messages()
    {
        std::fflush(messages_);
        std::string s;
        std::rewind(messages_);
        for (int c; (c = std::fgetc(messages_)) != EOF;)
            s += static_cast<char>(c);
        return s;
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write(const std::string& name, const bytes& b)
    {
        const std::string p = path(name);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (!b.empty())
            std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        return p;
    }
    std::string write_text(const std::string& name, const std::string& text)
    {
        return write(name, bytes(text.begin(), text.end()));
    }

    // Types the path as a data file (stderr line swallowed) and opens it.
    int detect(const std::string& p)
    {
        ::testing::internal::CaptureStderr();
        rec.path = p;
        const int type = guess_file_type(run, p.c_str(), 1, rec.kind);
        last_stderr_ = ::testing::internal::GetCapturedStderr();
        return type;
    }
    open_result open(const std::string& p)
    {
        detect(p);
        return open_sdf(rec);
    }

    std::string last_stderr_;

  private:
    std::string dir_;
    std::FILE* messages_ = nullptr;
    std::FILE* answers_ = nullptr;
};
