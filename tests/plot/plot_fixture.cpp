#include "plot_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine.h"

std::vector<std::string> device_log;

namespace {

bool log_raster = false;

void add(const std::string& line)
{
    device_log.push_back(line);
}

void rec_image(int x, int y, int w, int h, int n, const unsigned char*, const float*)
{
    add("image " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
        std::to_string(h) + " n=" + std::to_string(n));
}

void rec_polyline(int n, const int* xs, const int* ys, double width)
{
    std::string line = "polyline " + std::to_string(n);
    for (int i = 0; i < n; ++i)
        line += " " + std::to_string(xs[i]) + "," + std::to_string(ys[i]);
    char w[32];
    std::snprintf(w, sizeof w, " w=%.3f", width);
    add(line + w);
}

void rec_fill_rect(int x, int y, int w, int h)
{
    add("rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
        std::to_string(h));
}

void rec_close(int flag)
{
    add("close " + std::to_string(flag));
}
void rec_raster(const unsigned char*, int count)
{
    if (log_raster)
        add("raster " + std::to_string(count));
}
void rec_new_page()
{
    add("new_page");
}
std::string read_stream(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

}  // namespace

void open_recording_device(const recording_options& o)
{
    log_raster = o.log_raster;
    plot_device_t device = {
        .xdpi = o.dpi,
        .ydpi = o.dpi,
        .xdots = o.xdots,
        .ydots = o.ydots,
        .bits_per_dot = o.bits_per_dot,
        .dot_size = 1.0 / o.dpi,
        .dev_close = rec_close,
        .dev_raster = rec_raster,
        .dev_new_page = rec_new_page,
    };
    if (o.vector_ops) {
        device.dev_image = rec_image;
        device.dev_polyline = rec_polyline;
        device.dev_fill_rect = rec_fill_rect;
    }
    plot_open_device(device);
    device_log.clear();
}

captured_streams::captured_streams()
{
    messages_ = std::tmpfile();
    saved_messages_ = run_settings.message_stream;
    run_settings.message_stream = messages_;
    ::close_output();
    run_settings.output_file = std::tmpfile();
}

captured_streams::~captured_streams()
{
    run_settings.message_stream = saved_messages_;
    std::fclose(messages_);
    close_output();
}

std::string captured_streams::messages()
{
    return read_stream(messages_);
}

std::string captured_streams::output()
{
    if (run_settings.output_file == nullptr)
        return std::string();
    flush_output();
    std::string text = read_stream(run_settings.output_file);
    std::fseek(run_settings.output_file, 0, SEEK_END);
    return text;
}

void captured_streams::close_output()
{
    ::close_output();
}

double darkest_dot(const grey_image& image, int x, int bottom, int height)
{
    int darkest = 256;
    for (int y = bottom + 2; y < bottom + height - 2; ++y)
        darkest = std::min(darkest, image.at(y, x));
    double sum = 0;
    int count = 0;
    for (int y = bottom + 2; y < bottom + height - 2; ++y)
        if (image.at(y, x) <= darkest + 8) {
            sum += y;
            ++count;
        }
    return sum / count - bottom;
}

int grey_image::ink(int c0, int r0, int c1, int r1) const
{
    int count = 0;
    for (int r = std::max(r0, 0); r <= std::min(r1, height - 1); ++r)
        for (int c = std::max(c0, 0); c <= std::min(c1, width - 1); ++c)
            count += inked(c, r) ? 1 : 0;
    return count;
}

std::string make_temp_dir()
{
    char pattern[] = "/tmp/mirano-plot-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? dir : "/tmp";
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

namespace {

// The next header token of a PGM file, skipping comments.
std::string pgm_token(const std::string& data, std::size_t& at)
{
    while (at < data.size()) {
        if (data[at] == '#') {
            while (at < data.size() && data[at] != '\n')
                ++at;
        } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
            ++at;
        } else {
            break;
        }
    }
    const std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
        ++at;
    return data.substr(start, at - start);
}

// Reads a binary PGM (P5) with 8-bit samples.
bool read_pgm(const std::string& data, grey_image& image)
{
    std::size_t at = 0;
    if (pgm_token(data, at) != "P5")
        return false;
    image.width = std::atoi(pgm_token(data, at).c_str());
    image.height = std::atoi(pgm_token(data, at).c_str());
    const int maxval = std::atoi(pgm_token(data, at).c_str());
    ++at;  // the single blank before the samples
    const std::size_t size = static_cast<std::size_t>(image.width) * image.height;
    if (maxval != 255 || image.width <= 0 || image.height <= 0 || data.size() < at + size)
        return false;
    image.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + size));
    return true;
}

}  // namespace

namespace {

bool render_with(const std::string& eps_text, const std::string& options, grey_image& image,
                 std::string* gs_log)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.eps", eps_text);
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pgmraw -r300 " + options +
                                " -o " + dir + "/out.pgm " + dir + "/in.eps > " + dir + "/gs.log 2>&1";
    const int status = std::system(command.c_str());
    if (gs_log != nullptr)
        *gs_log = read_file(dir + "/gs.log");
    const bool ok = status == 0 && read_pgm(read_file(dir + "/out.pgm"), image);
    std::system(("rm -rf " + dir).c_str());
    return ok;
}

}  // namespace

bool render_eps(const std::string& eps_text, grey_image& image, std::string* gs_log)
{
    return render_with(eps_text, "", image, gs_log);
}

bool render_eps_page(const std::string& eps_text, int page, grey_image& image, std::string* gs_log)
{
    const std::string pages = "-dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page);
    return render_with(eps_text, pages, image, gs_log);
}
