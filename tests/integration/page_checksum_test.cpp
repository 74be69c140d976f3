// Stored checksums of whole pages: the speech example on every device, a few
// parameter settings that take other paths through the scan and the sweep,
// every sampled-data fixture, and a recording cut short of its header's
// length. A change that moves a single byte of any page fails here; a change
// meant to alter the pages updates the table (MIRANO_PRINT_CHECKSUMS=1 prints
// the new rows).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../plot/plot_fixture.h"
#include "run_program.h"

namespace {

struct page_case {
    const char* name;
    std::vector<std::string> args;  // between the program and the recording
    const char* recording;          // relative to the source tree, or a file the test makes
    std::size_t bytes;
    std::uint64_t checksum;
};

void PrintTo(const page_case& c, std::ostream* os)
{
    *os << c.name;
}

const std::string speech = "examples/speech.wav";

// FNV-1a over the page, with the text of every %%CreationDate line left out
// so that the EPS pages compare across days.
std::uint64_t page_checksum(const std::string& page)
{
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    const std::string tag = "%%CreationDate:";
    std::size_t i = 0;
    while (i < page.size()) {
        if (page.compare(i, tag.size(), tag) == 0 && (i == 0 || page[i - 1] == '\n')) {
            for (char c : tag)
                mix(static_cast<unsigned char>(c));
            i += tag.size();
            while (i < page.size() && page[i] != '\n')
                ++i;
            continue;
        }
        mix(static_cast<unsigned char>(page[i]));
        ++i;
    }
    return h;
}

// The speech example cut in the middle of a sample, with its header still
// giving the whole length: the missing samples read as silence.
std::string make_cut_recording(const std::string& dir)
{
    std::string bytes = slurp(std::string(MIRANO_SOURCE_DIR) + "/" + speech);
    bytes.resize(bytes.size() * 3 / 5 | 1);
    const std::string path = dir + "/cut.wav";
    write_file(path, bytes);
    return path;
}

// A list file of integer samples at 8 kHz: a triangle wave with a little
// noise, made without floating point so that it is the same everywhere.
std::string make_list_recording(const std::string& dir)
{
    std::string text = "; rate=8000\n";
    for (int i = 0; i < 12000; ++i) {
        const int phase = i % 40;
        const int triangle = (phase < 20 ? phase : 40 - phase) * 300 - 3000;
        text += std::to_string(triangle + (i * 7919) % 211 - 105) + "\n";
    }
    const std::string path = dir + "/list.lst";
    write_file(path, text);
    return path;
}

const std::vector<page_case>& cases()
{
    static const std::vector<page_case> table = {
        {"eps", {"-Pps"}, "examples/speech.wav", 636402, 0xc51e2f91cb1486e3ull},
        {"png", {"-Pco"}, "examples/speech.wav", 132242, 0x5954ff66a912e29aull},
        {"png_large", {"-Pco", "--size=3150x912"}, "examples/speech.wav", 157499, 0x6dca221f41ca2fbdull},
        {"svg", {"-Psvg", "--font=stroke"}, "examples/speech.wav", 882620, 0x7845881f0b7b1ad5ull},
        {"pcl_75", {"-Pljd"}, "examples/speech.wav", 47797, 0x9179433cfef09bbaull},
        {"pcl_150", {"-Plj"}, "examples/speech.wav", 181396, 0x69298a0c384108bdull},
        {"pcl_300", {"-Plj3"}, "examples/speech.wav", 700517, 0xdc309bb9863ad663ull},
        {"impress", {"-Pip"}, "examples/speech.wav", 434207, 0xc21b4fbc70f31fb2ull},
        {"emf_100", {"-Pemf"}, "examples/speech.wav", 14408756, 0xb1c8c6cddb449078ull},
        {"emf_300", {"-Pemf3"}, "examples/speech.wav", 15630292, 0x9ed7b7df73be4339ull},
        {"eps_colour", {"-Pps", "-c"}, "examples/speech.wav", 1463112, 0x220bc2821a48fc28ull},
        {"png_colour", {"-Pco", "-c"}, "examples/speech.wav", 132242, 0xee27cfd6106cbec0ull},
        {"emf_colour", {"-Pemf", "-c"}, "examples/speech.wav", 14408756, 0xade37975f87c1b4eull},
        {"eps_pages", {"-Pps", "tpage=2"}, "examples/speech.wav", 1878701, 0x0a94af0ec49e883full},
        {"eps_range",
         {"-Pps", "tmin=1.23", "tmax=3.1", "aswv=0"},
         "examples/speech.wav",
         651889,
         0xf84ffde7bbe4849cull},
        {"eps_narrow",
         {"-Pps", "bandwidth=45", "rmdc=1"},
         "examples/speech.wav",
         1621733,
         0xda0a6fe64d9e5757ull},
        {"eps_cut", {"-Pps"}, "cut.wav", 648818, 0x4f55a7ae4224d76bull},
        {"eps_list", {"-Pps", "-a"}, "list.lst", 624297, 0x5155b1e8b9747959ull},
        {"au_f32", {"-Pps"}, "tests/fixtures/sdf/au-f32.au", 621768, 0xe9410053f170ea4bull},
        {"au_f64", {"-Pps"}, "tests/fixtures/sdf/au-f64.au", 621768, 0x091681686d08f0d6ull},
        {"au_mulaw", {"-Pps"}, "tests/fixtures/sdf/au-mulaw.au", 621770, 0x385f7ab4d2853134ull},
        {"au_s16_stereo", {"-Pps"}, "tests/fixtures/sdf/au-s16-stereo.au", 621775, 0x31dc1499fa5a9eafull},
        {"au_s16", {"-Pps"}, "tests/fixtures/sdf/au-s16.au", 621768, 0xcd7c03821d19e4bcull},
        {"au_s8", {"-Pps"}, "tests/fixtures/sdf/au-s8.au", 621767, 0x46d8a85bc9821721ull},
        {"mat_f32", {"-Pps"}, "tests/fixtures/sdf/mat-f32.mat", 621770, 0x6006f34d7c020683ull},
        {"mat_f64", {"-Pps"}, "tests/fixtures/sdf/mat-f64.mat", 621770, 0x08ab3e81beaf11fcull},
        {"mat_s16", {"-Pps"}, "tests/fixtures/sdf/mat-s16.mat", 621770, 0xfb7f8068f79f7e8eull},
        {"mat_s32", {"-Pps"}, "tests/fixtures/sdf/mat-s32.mat", 621770, 0xde758b1c2771cb50ull},
        {"mat_u16", {"-Pps"}, "tests/fixtures/sdf/mat-u16.mat", 621769, 0xb69f6adb39750376ull},
        {"wav_f32", {"-Pps"}, "tests/fixtures/sdf/wav-f32.wav", 621770, 0x6d5e8a5a718f1a77ull},
        {"wav_f64", {"-Pps"}, "tests/fixtures/sdf/wav-f64.wav", 621770, 0xbbc8a0cb74da4bd4ull},
        {"wav_s16_list", {"-Pps"}, "tests/fixtures/sdf/wav-s16-list.wav", 621775, 0x5d0bf2b86febc23full},
        {"wav_s16_stereo", {"-Pps"}, "tests/fixtures/sdf/wav-s16-stereo.wav", 621777, 0xeb52b6636cd24af3ull},
        {"wav_s16", {"-Pps"}, "tests/fixtures/sdf/wav-s16.wav", 621770, 0x56a1c1d96b57541eull},
        {"wav_s24", {"-Pps"}, "tests/fixtures/sdf/wav-s24.wav", 621770, 0x2356debaa0cd8fb3ull},
        {"wav_s32", {"-Pps"}, "tests/fixtures/sdf/wav-s32.wav", 621770, 0x8148616dc0ad30e4ull},
        {"wav_u8", {"-Pps"}, "tests/fixtures/sdf/wav-u8.wav", 621769, 0xefcf3f2d49e1e8adull},
        {"aifc_s16", {"-Pps"}, "tests/fixtures/sdf/aifc-s16.aifc", 621772, 0xaec941e51931c866ull},
        {"aiff_s16", {"-Pps"}, "tests/fixtures/sdf/aiff-s16.aiff", 621772, 0xad4ce5e0dbcfcde8ull},
        {"aiff_s24_stereo",
         {"-Pps"},
         "tests/fixtures/sdf/aiff-s24-stereo.aiff",
         621779,
         0x9acd3eb4176aff22ull},
        {"caf_s16", {"-Pps"}, "tests/fixtures/sdf/caf-s16.caf", 621770, 0x97c7ae3de00ac5a6ull},
        {"flac_s16_stereo",
         {"-Pps"},
         "tests/fixtures/sdf/flac-s16-stereo.flac",
         621779,
         0xf2171cd263af61afull},
        {"flac_s16", {"-Pps"}, "tests/fixtures/sdf/flac-s16.flac", 621772, 0x709de58c2129e1d8ull},
        {"mp3_tones", {"-Pps"}, "tests/fixtures/sdf/mp3-tones.mp3", 611113, 0x44ad0fdc403cdc3aull},
        {"ogg_tones", {"-Pps"}, "tests/fixtures/sdf/ogg-tones.ogg", 611093, 0x5ceebd99aeaa5a69ull},
        {"w64_s16", {"-Pps"}, "tests/fixtures/sdf/w64-s16.w64", 621770, 0x28808f7eb99918b6ull},
        {"wav_alaw", {"-Pps"}, "tests/fixtures/sdf/wav-alaw.wav", 621771, 0xfc4fe51425215d08ull},
        {"wav_gsm_tones", {"-Pps"}, "tests/fixtures/sdf/wav-gsm-tones.wav", 611081, 0xdafd4a51d030b33aull},
        {"wav_ima_tones", {"-Pps"}, "tests/fixtures/sdf/wav-ima-tones.wav", 611294, 0xbe9047a5e094089cull},
        {"wav_ms_tones", {"-Pps"}, "tests/fixtures/sdf/wav-ms-tones.wav", 611076, 0x848e538be19ca0c3ull},
        {"wav_s16_rf64", {"-Pps"}, "tests/fixtures/sdf/wav-s16-rf64.wav", 621775, 0xe9a4de70416ef76dull},
        {"wav_s16_rifx", {"-Pps"}, "tests/fixtures/sdf/wav-s16-rifx.wav", 621775, 0xb27373b6e1a49a5cull},
        {"wav_s24_rifx", {"-Pps"}, "tests/fixtures/sdf/wav-s24-rifx.wav", 621775, 0xa0059bddf502b84bull},
        {"wav_ulaw", {"-Pps"}, "tests/fixtures/sdf/wav-ulaw.wav", 621771, 0xc0c71dca2dc21723ull},
    };
    return table;
}

class page_checksums : public testing::TestWithParam<page_case> {};

TEST_P(page_checksums, page_is_unchanged)
{
    const page_case& c = GetParam();
    const std::string dir = make_temp_dir();
    // The page names its recording: run on a copy with a name of its own in
    // the test's directory, so that the page is the same wherever the tree lies.
    const std::string name = std::filesystem::path(c.recording).filename();
    if (name == "cut.wav")
        make_cut_recording(dir);
    else if (name == "list.lst")
        make_list_recording(dir);
    else
        write_file(dir + "/" + name, slurp(std::string(MIRANO_SOURCE_DIR) + "/" + c.recording));
    std::vector<std::string> argv = {MIRANO_BINARY, "-q"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", "page", name});
    const program_run run = run_program(argv, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = slurp(dir + "/page");
    std::filesystem::remove_all(dir);
    const std::uint64_t sum = page_checksum(page);
    if (std::getenv("MIRANO_PRINT_CHECKSUMS") != nullptr)
        std::printf("ROW %s %zu 0x%016llxull\n", c.name, page.size(), static_cast<unsigned long long>(sum));
    EXPECT_EQ(page.size(), c.bytes) << c.name;
    EXPECT_EQ(sum, c.checksum) << c.name << std::hex << " 0x" << sum;
}

INSTANTIATE_TEST_SUITE_P(pages, page_checksums, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<page_case>& info) { return info.param.name; });

}  // namespace
