// Fuzzes the time-step reader together with the cochlear spectrograph: the
// input is a time-step file whose stimulus path is replaced by a small WAV of
// our own, plotted as a whole job (set-up, scans, place axis, pages) on a
// small device, so hostile headers and records go through the drawing too.
// Two bytes of the header's unused area choose a few settings.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "fuzz_support.h"
#include "plot.h"

namespace {

// A file in memory, named by its /proc/self/fd path.
struct fuzz_input_file {
    int fd = -1;
    std::string path;
    explicit fuzz_input_file(const char* name)
    {
        fd = memfd_create(name, 0);
        if (fd < 0)
            __builtin_trap();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void replace(const void* data, std::size_t size)
    {
        if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
            __builtin_trap();
    }
};

// 0.05 s of a 1 kHz tone at 8 kHz, 16-bit mono.
std::vector<std::uint8_t> stimulus_wav()
{
    constexpr int rate = 8000, n = 400;
    std::vector<std::uint8_t> b;
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + 2 * n);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(2 * rate);
    u16(2);
    u16(16);
    tag("data");
    u32(2 * n);
    for (int i = 0; i < n; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * i / 8.0))));
    return b;
}

fuzz_input_file& stimulus_file()
{
    static fuzz_input_file f = [] {
        fuzz_input_file m("stimulus");
        const auto wav = stimulus_wav();
        m.replace(wav.data(), wav.size());
        return m;
    }();
    return f;
}

void no_image(page_state&, int, int, int, int, int, const unsigned char*, const float*) {}
void no_polyline(page_state&, int, const int*, const int*, double) {}
void no_rect(page_state&, int, int, int, int) {}
void no_close(page_state&, int) {}
void no_raster(page_state&, const unsigned char*, int) {}
void no_page(page_state&) {}

constexpr device_ops raster_ops{
    .dev_close = no_close,
    .dev_raster = no_raster,
    .dev_new_page = no_page,
};
constexpr device_ops vector_ops{
    .dev_image = no_image,
    .dev_polyline = no_polyline,
    .dev_fill_rect = no_rect,
    .dev_close = no_close,
    .dev_raster = no_raster,
    .dev_new_page = no_page,
};

// A small page at 50 dots per inch; without vector operations every object
// goes through the raster page engine instead.
void open_small_device(page_state& pg, bool vector)
{
    const plot_device_t d = {
        .xdpi = 50,
        .ydpi = 50,
        .xdots = 550,
        .ydots = 400,
        .bits_per_dot = 1,
        .dot_size = 0.02,
        .ops = vector ? &vector_ops : &raster_ops,
    };
    plot_open_device(pg, d);
    pg.plot_is_open = true;
    pg.begin_xdpi = pg.begin_ydpi = 50;
}

// Settings from the header's unused bytes 160 and 161.
void choose_settings(parameter_store& params, std::uint8_t a, std::uint8_t b)
{
    auto& bpar = params.bpar;
    auto& fpar = params.fpar;
    fpar[fp::xlen] = 1.0f + (a & 3);  // 50 .. 200 columns
    bpar[bp::prspec] = (a & 4) ? 0 : 1;
    if (a & 8)
        fpar[fp::tpage] = 0.013f;  // pages, with boundaries inside steps
    if (a & 16) {
        fpar[fp::fmin] = 200.0f;
        fpar[fp::fmax] = 3000.0f;
    }
    const float floors[4] = {100.0f, 1.0f, 0.0f, -3.0f};
    fpar[fp::floor] = floors[(a >> 5) & 3];
    bpar[bp::prwave] = (b & 1) ? 0 : 1;
    bpar[bp::prenrg] = (b & 2) ? 0 : 1;
    bpar[bp::taxis] = (b & 4) ? 0 : 1;
    if (b & 8)
        fpar[fp::contrast] = 3.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_input_file tsd("time-steps");
    static engine eng;
    engine_reset(eng);
    fuzz::reset(eng.rec);
    // A plot reopened after an error writes nowhere.
    eng.run.settings.device_kind = device_postscript;
    eng.pg.device_init = device_init_of(device_postscript);
    eng.run.settings.output_file = nullptr;

    std::vector<std::uint8_t> file(data, data + size);
    const std::string& stim = stimulus_file().path;
    if (file.size() >= 96) {
        std::memset(file.data() + 16, 0, 80);
        std::memcpy(file.data() + 16, stim.data(), stim.size());
    }
    tsd.replace(file.data(), file.size());
    choose_settings(eng.run.params, file.size() > 160 ? file[160] : 0, file.size() > 161 ? file[161] : 0);
    open_small_device(eng.pg, !(file.size() > 161 && (file[161] & 16)));

    eng.interp.sdf_path = tsd.path;
    eng.interp.file_kind = kind_tsd;
    run_plot_job(eng, type_time_step);
    close_plot(eng, true);
    return 0;
}
