// What one open leaves for the next: a failed open or a close leaves no
// recording behind, probes change nothing, readers take everything from the
// file they open, and no header or parameter makes a recording longer than
// its file.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "formats.h"
#include "sdf_test_support.h"

namespace {

bytes snd_header(std::uint32_t offset, std::uint32_t size, const bytes& data)
{
    bytes b;
    put_text(b, ".snd");
    for (std::uint32_t w : {offset, size, 3u, 8000u, 1u})
        put32(b, w, true);
    return cat(b, data);
}

// An ILS header of the given byte order, optionally a token file whose
// directory (block 2, at byte 1536) cuts tokens of 50 samples, then 1000
// samples.
bytes ils_file(bool big, bool token)
{
    bytes b(512, 0);
    set16(b, 120, 4, big);
    set16(b, 122, 1, big);
    set16(b, 124, 0x8300, big);
    if (token) {
        set16(b, 126, 11111, big);
        set16(b, 10, 2, big);
    }
    b = cat(b, ramp16(1000, 0, big));
    if (token) {
        set16(b, 1536, 1, big);
        set16(b, 1538, 50, big);
    }
    return b;
}

// Every field of the description is back to "no recording".
void expect_no_recording(const recording& rec)
{
    EXPECT_EQ(rec.sample_count, 0);
    EXPECT_EQ(rec.sample_rate, 0.0f);
    EXPECT_EQ(rec.sample_type, sample_none);
    EXPECT_EQ(rec.data_offset, 0);
    EXPECT_EQ(rec.header_bytes, 0);
    EXPECT_EQ(rec.trailer_bytes, 0);
    EXPECT_EQ(rec.byte_swap, 0);
    EXPECT_EQ(rec.float_scale, 1.0);
    EXPECT_EQ(rec.cached_block, -1);
    EXPECT_FALSE(rec.descriptor);
    EXPECT_FALSE(rec.decoder);
    EXPECT_TRUE(rec.memory_samples.empty());
}

TEST_F(SdfTest, AFailedOpenLeavesNoRecordingOfTheFileBefore)
{
    bytes snd_far = snd_header(0x7FFFFFF0, 0x7FFFFFFE, {});  // 28 bytes, data past the end
    snd_far.resize(28, 0);
    bytes wav_cut;
    put_text(wav_cut, "RIFF");
    put32(wav_cut, 100);
    put_text(wav_cut, "WAVEfmt ");
    const struct {
        const char* what;
        bytes file;  // empty: the path does not exist
    } cases[] = {
        {"missing file", {}},
        {"SND data offset past the end", snd_far},
        {"SND data offset inside the header", snd_header(12, 20, ramp16(10))},
        {"WAV cut off in the format chunk", wav_cut},
        {"MAT with a scalar only", cat(bytes{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
                                       bytes{'x', 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    run.params.fpar[fp::rate] = 8000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(fixture("wav-s16.wav")).opened);
        ASSERT_EQ(rec.sample_count, fixture_samples);
        const std::string p = c.file.empty() ? path("missing.wav") : write("bad", c.file);
        rec.path = p;
        EXPECT_FALSE(open(p).opened);
        expect_no_recording(rec);
    }
}

TEST_F(SdfTest, CloseLeavesNoRecording)
{
    for (const char* f : {"wav-s16.wav", "au-f32.au", "mat-f64.mat"}) {
        ASSERT_TRUE(open(fixture(f)).opened) << f;
        const auto fetch = rec.read_sample;
        close_sdf(rec);
        expect_no_recording(rec);
        EXPECT_EQ(rec.read_sample, fetch);
    }
    ASSERT_TRUE(open(write_text("l.txt", "; rate=8000\n1\n2\n")).opened);
    close_sdf(rec);
    expect_no_recording(rec);
}

TEST_F(SdfTest, ProbesChangeNothing)
{
    ASSERT_TRUE(open(fixture("wav-s16.wav")).opened);
    const int count = rec.sample_count;
    const float rate = rec.sample_rate;
    // An SND header claiming a huge count, and the other kinds' headers.
    for (const std::string& p : {write("a.snd", snd_header(24, 0x7FFFFFFE, ramp16(10))), fixture("au-f64.au"),
                                 fixture("mat-s32.mat"), write("t.ils", ils_file(false, true))}) {
        detect(p);
        EXPECT_EQ(rec.sample_count, count) << p;
        EXPECT_EQ(rec.sample_rate, rate) << p;
        EXPECT_EQ(rec.sample_type, sample_int16) << p;
        EXPECT_EQ(rec.byte_swap, 0) << p;
        EXPECT_EQ(read_sample(rec, 5), fixture_signal(5)) << p;
    }
}

TEST_F(SdfTest, TheIlsReaderTakesTheLayoutFromItsOwnFile)
{
    // Each file is opened after the other kind of file was probed last, as
    // the read-outs reopen their file after the engine's detection.
    const std::string token = write("token.ils", ils_file(false, true));
    const std::string plain_big = write("plain-be.ils", ils_file(true, false));
    run.params.fpar[fp::rate] = 8000;
    run.params.fpar[fp::token] = 3;
    EXPECT_EQ(detect(token), 1);
    EXPECT_EQ(rec.kind, kind_tok);
    EXPECT_EQ(detect(plain_big), 1);
    rec.path = token;
    rec.kind = kind_tok;
    ASSERT_TRUE(open_sdf(rec).opened);
    EXPECT_EQ(rec.sample_count, 50);
    EXPECT_EQ(rec.data_offset, 512 + 2 * 50 * 2);
    EXPECT_EQ(read_sample(rec, 0), 100);

    detect(token);
    rec.path = plain_big;
    rec.kind = kind_ils;
    ASSERT_TRUE(open_sdf(rec).opened);
    EXPECT_EQ(rec.byte_swap, 1);
    EXPECT_EQ(rec.sample_count, 1000);
    EXPECT_EQ(read_sample(rec, 7), 7);
}

TEST_F(SdfTest, SndDataOffsetMustLieBetweenTheHeaderAndTheEnd)
{
    const struct {
        std::uint32_t offset;
        int opens;
    } cases[] = {{0, 0}, {4, 0}, {23, 0}, {24, 1}, {44, 1}, {45, 0}};
    for (const auto& c : cases) {
        bytes b = snd_header(c.offset, 20, ramp16(10, 0, true));  // 44 bytes in all
        rec.kind = kind_snd;
        rec.path = write("o.snd", b);
        EXPECT_EQ(open_sdf(rec).opened, c.opens != 0) << c.offset;
        if (c.opens) {
            EXPECT_EQ(rec.sample_count, (44 - static_cast<int>(c.offset)) / 2) << c.offset;
        }
    }
}

TEST_F(SdfTest, SampleCountsNeverExceedTheFile)
{
    // Headers that claim more samples than their file holds.
    bytes wav;
    put_text(wav, "RIFF");
    put32(wav, 0);
    put_text(wav, "WAVEfmt ");
    put32(wav, 16);
    for (unsigned v : {1u, 1u})
        put16(wav, v);
    put32(wav, 8000);
    put32(wav, 16000);
    put16(wav, 2);
    put16(wav, 16);
    put_text(wav, "data");
    put32(wav, 0x7FFFFFF0);
    wav = cat(wav, ramp16(10));
    bytes csre(516, 0);
    std::memcpy(csre.data(), "CSRE40", 6);
    set32(csre, 8, 0x7FFFFFF0);
    bytes rate;
    put_float(rate, 8.0f);
    std::memcpy(&csre[24], rate.data(), 4);
    csre = cat(csre, ramp16(10));
    const struct {
        const char* what;
        bytes file;
        int count;
    } cases[] = {
        {"SND", snd_header(24, 0x7FFFFFFE, ramp16(10, 0, true)), 10},
        {"WAV", wav, 10},
        {"CSRE", csre, 10},
        {"ILS token longer than the file",
         [] {
             bytes b = ils_file(false, true);
             set16(b, 1538, 30000);
             return b;
         }(),
         1000},
    };
    run.params.fpar[fp::rate] = 8000;
    run.params.fpar[fp::token] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(write("f", c.file)).opened);
        EXPECT_EQ(rec.sample_count, c.count);
    }
}

// A stdio stream over a file that counts the reads reaching it.
struct counted {
    std::FILE* file;
    int reads = 0;
};

ssize_t counted_read(void* cookie, char* buf, std::size_t size)
{
    auto* c = static_cast<counted*>(cookie);
    ++c->reads;
    return static_cast<ssize_t>(std::fread(buf, 1, size, c->file));
}

int counted_seek(void* cookie, off64_t* offset, int whence)
{
    auto* c = static_cast<counted*>(cookie);
    if (fseeko(c->file, *offset, whence) != 0)
        return -1;
    *offset = ftello(c->file);
    return 0;
}

TEST_F(SdfTest, ReadingWhereTheFileHoldsNothingCostsNoRead)
{
    run.params.fpar[fp::rate] = 8000;
    run.settings.no_header = 1;
    ASSERT_TRUE(open(write("r.raw", ramp16(600))).opened);
    ASSERT_EQ(::truncate(rec.path.c_str(), 2 * 300), 0);  // blocks 0 and a part of 1 are left
    counted c{std::fopen(rec.path.c_str(), "rb")};
    cookie_io_functions_t io = {
        .read = counted_read, .write = nullptr, .seek = counted_seek, .close = nullptr};
    rec.descriptor.reset(fopencookie(&c, "rb", io));
    ASSERT_TRUE(rec.descriptor);
    for (int i = 0; i < 600; ++i)
        (void)read_sample(rec, i);
    const int reads = c.reads;
    EXPECT_LE(reads, 6);
    // The block that the file no longer holds, and positions outside the
    // recording, again: silence, and no read.
    for (int i = 512; i < 600; ++i)
        EXPECT_EQ(read_sample(rec, i), 0);
    for (int i : {-1, 600, 100000, INT32_MAX})
        EXPECT_EQ(read_sample(rec, i), 0);
    EXPECT_EQ(c.reads, reads);
    rec.descriptor.reset();
    std::fclose(c.file);
}

// A recording of its own: its run (with the path and the kind), and where
// its messages go.
struct own_recording {
    run_state run;
    recording rec{run};
    explicit own_recording(std::FILE* messages)
    {
        run.settings.message_stream = messages;
        rec.sample_rate_input = nullptr;
    }
    // Types and opens the path as a data file, the detection line swallowed.
    open_result open(const std::string& p)
    {
        rec.path = p;
        ::testing::internal::CaptureStderr();
        guess_file_type(run, p.c_str(), 1, rec.kind);
        (void)::testing::internal::GetCapturedStderr();
        return open_sdf(rec);
    }
};

// Two recordings in one process, read in turns, each sample of one followed
// by a sample of the other: each gives its own file's samples and its own
// silence. Every pair of a block-read file (SND, ILS), a list held in memory
// and a decoded codec file, in both orders, so that neither the block caches
// nor the fetch operations nor the decoders can be shared.
TEST_F(SdfTest, TwoRecordingsReadInTurnsEachGiveTheirOwnFile)
{
    struct recording_file {
        const char* what;
        std::string path;
        int (*value)(int i);  // the working value of sample i
        int count;
    };
    std::string list = "; rate=8000\n";
    for (int i = 0; i < 700; ++i)
        list += std::to_string(-3 * i) + "\n";
    const recording_file files[] = {
        {"SND", write("a.snd", snd_header(24, 4000, ramp16(2000, 10000, true))),
         [](int i) { return 10000 + i; }, 2000},
        {"ILS", write("b.ils", ils_file(false, false)), [](int i) { return i; }, 1000},
        {"LST", write_text("c.txt", list), [](int i) { return -3 * i; }, 700},
        {"FLAC", fixture("flac-s16.flac"), fixture_signal, fixture_samples},
    };
    std::FILE* quiet = std::tmpfile();
    ASSERT_NE(quiet, nullptr);
    for (const recording_file& a : files) {
        for (const recording_file& b : files) {
            if (&a == &b)
                continue;
            SCOPED_TRACE(std::string(a.what) + " and " + b.what);
            own_recording first(quiet), second(quiet);
            ASSERT_TRUE(first.open(a.path).opened);
            ASSERT_TRUE(second.open(b.path).opened);
            ASSERT_EQ(first.rec.sample_count, a.count);
            ASSERT_EQ(second.rec.sample_count, b.count);
            const int n = std::max(a.count, b.count);
            for (int i = 0; i < n; ++i) {
                if (i < a.count) {
                    ASSERT_EQ(read_sample(first.rec, i), a.value(i)) << i;
                }
                if (i < b.count) {
                    ASSERT_EQ(read_sample(second.rec, i), b.value(i)) << i;
                }
            }
            // From opposite ends at once.
            for (int i = 0; i < n; ++i) {
                const int j = a.count - 1 - i % a.count, k = i % b.count;
                ASSERT_EQ(read_sample(first.rec, j), a.value(j)) << j;
                ASSERT_EQ(read_sample(second.rec, k), b.value(k)) << k;
            }
            first.rec.dc_nominal = 5;
            second.rec.dc_nominal = 9;
            EXPECT_EQ(read_sample(first.rec, a.count), 5);
            EXPECT_EQ(read_sample(second.rec, b.count + 300), 9);
            EXPECT_EQ(read_sample(first.rec, -1), 5);
            close_sdf(first.rec);
            // The other is still open and reads on.
            EXPECT_EQ(read_sample(second.rec, b.count - 1), b.value(b.count - 1));
        }
    }
    std::fclose(quiet);
}

TEST(FileKinds, NamesByNumber)
{
    const char* names[] = {"MRP", "SDF", "TSD", "ILS", "SND",  "LST",
                           "MAT", "NOH", "WAV", "TOK", "CSRE", "SNDFILE"};
    ASSERT_EQ(file_kind_count, 12);
    for (int kind = 0; kind < file_kind_count; ++kind)
        EXPECT_STREQ(file_kind_name(kind), names[kind]);
    EXPECT_STREQ(file_kind_name(-1), "?");
    EXPECT_STREQ(file_kind_name(file_kind_count), "?");
}

TEST(FileKinds, EveryReadableKindHasOneRowInProbeOrder)
{
    const int order[] = {kind_ils, kind_tok, kind_csre,    kind_mat, kind_wav,
                         kind_snd, kind_lst, kind_sndfile, kind_noh};
    ASSERT_EQ(sdf_format_count, static_cast<int>(std::size(order)));
    for (int i = 0; i < sdf_format_count; ++i) {
        EXPECT_EQ(sdf_formats[i].kind, order[i]);
        EXPECT_NE(sdf_formats[i].reader, nullptr);
        EXPECT_NE(sdf_formats[i].fetch, nullptr);
        EXPECT_EQ(find_format(order[i]), &sdf_formats[i]);
    }
    for (int kind : {int{kind_mrp}, int{kind_sdf}, int{kind_tsd}})
        EXPECT_EQ(find_format(kind), nullptr);
}

}  // namespace
