// Every fixture and every fuzz seed opened in the window, then clicked on and
// played: none may crash or hang it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_test_support.h"
#include "plot.h"
#include "plot_window.h"
#include "readout.h"

namespace {

namespace fs = std::filesystem;

// The folders of inputs and the least number of files each must hold, so
// that a folder that went missing fails instead of passing empty.
struct input_folder {
    const char* path;
    std::size_t at_least;
};

const input_folder folders[] = {
    {"tests/fixtures/sdf", 19},    {"fuzz/seeds/fuzz_csre", 1},
    {"fuzz/seeds/fuzz_detect", 7}, {"fuzz/seeds/fuzz_headerless", 2},
    {"fuzz/seeds/fuzz_ils", 4},    {"fuzz/seeds/fuzz_lst", 2},
    {"fuzz/seeds/fuzz_mat", 6},    {"fuzz/seeds/fuzz_parameter_file", 2},
    {"fuzz/seeds/fuzz_snd", 6},    {"fuzz/seeds/fuzz_tsd", 2},
    {"fuzz/seeds/fuzz_wav", 1},    {"examples", 4},
};

std::vector<std::string> inputs_of(const input_folder& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(MIRANO_SOURCE_DIR) / folder.path))
        if (entry.is_regular_file() && entry.path().extension() != ".sh")
            files.push_back(entry.path().string());
    return files;
}

class Robustness : public testing::Test {
  protected:
    void SetUp() override
    {
        unsetenv("MIRANO");
        // Sound goes to a file, so the test plays every input in full.
        dir.write("asound.conf", "pcm.!default { type file slave { pcm { type null } } file \"" + dir.path() +
                                     "/capture.raw\" format \"raw\" }\n");
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + dir.path() + "/asound.conf").c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

    ScratchDir dir;
};

// Clicks over the whole plot area, left and right, and on every plot.
void click_everywhere(plot_window& window)
{
    QWidget* area = window.area();
    for (int gx = 0; gx < 5; ++gx)
        for (int gy = 0; gy < 5; ++gy)
            window.show_readout(area->width() * gx / 4, area->height() * gy / 4);
    const engine& eng = window.front().eng;
    const int height = eng.pg.plot_height;
    for (const plot_record& r : std::vector<plot_record>(eng.plot_records)) {
        const int x = (r.spec_left + r.spec_right) / 2;
        window.show_readout(x, height - (r.spec_bottom + r.spec_top) / 2);
        window.show_readout(x, height - (r.wave_bottom + r.wave_top) / 2);
        window.play_under_pointer(x, 10);
    }
}

TEST_F(Robustness, EveryFixtureAndSeedOpensWithoutHarm)
{
    plot_window window(window_dialogs{});
    std::size_t opened = 0;
    for (const input_folder& folder : folders) {
        const std::vector<std::string> files = inputs_of(folder);
        EXPECT_GE(files.size(), folder.at_least) << folder.path;
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            window.open_path(QString::fromStdString(file));
            click_everywhere(window);
            window.replot();
            ++opened;
        }
    }
    EXPECT_GE(opened, 54u);
}

TEST_F(Robustness, FilesThatAreNotThereOrNotFiles)
{
    plot_window window(window_dialogs{});
    dir.write("empty.wav", "");
    dir.write("garbage.mrp", std::string("\x01\x02file \xff\xfe\n", 10));
    for (const char* name : {"empty.wav", "garbage.mrp", "missing.wav", "."}) {
        SCOPED_TRACE(name);
        window.open_path(QString::fromStdString(dir.path() + "/" + name));
        click_everywhere(window);
    }
    window.start({"wmirano", dir.path() + "/missing.wav"});
    window.start({"wmirano", "-Pzz", dir.path() + "/empty.wav"});
    click_everywhere(window);
    SUCCEED();
}

}  // namespace
