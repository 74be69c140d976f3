#include "vector_fixture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <png.h>

grey_image rgb_image::as_eps_page() const
{
    grey_image grey;
    grey.width = height;
    grey.height = width;
    grey.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const rgb_colour c = at(column, row);
            const int landscape_y = height - 1 - row;
            grey.pixels[static_cast<std::size_t>(column) * grey.width + landscape_y] =
                static_cast<unsigned char>((c.r + c.g + c.b) / 3);
        }
    return grey;
}

int run_command(const std::string& command, std::string* log)
{
    const std::string dir = make_temp_dir();
    const int status = std::system((command + " > " + dir + "/log 2>&1").c_str());
    if (log != nullptr)
        *log = read_file(dir + "/log");
    std::system(("rm -rf " + dir).c_str());
    return status;
}

bool pdf_checks(const std::string& path, std::string* log)
{
    return run_command("qpdf --check '" + path + "'", log) == 0;
}

int pdf_page_count(const std::string& path)
{
    std::string out;
    if (run_command("qpdf --show-npages '" + path + "'", &out) != 0)
        return -1;
    return std::atoi(out.c_str());
}

bool pdf_page_size(const std::string& path, int page, double& width, double& height)
{
    std::string out;
    const std::string p = std::to_string(page);
    if (run_command("pdfinfo -f " + p + " -l " + p + " '" + path + "'", &out) != 0)
        return false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int number = 0;
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &number, &width, &height) == 3 &&
            number == page)
            return true;
    }
    return false;
}

namespace {

// Reads a binary PPM (P6) with 8-bit samples.
bool read_ppm(const std::string& data, rgb_image& image)
{
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0)
        return false;
    image.pixels.resize(3 * static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return static_cast<std::size_t>(in.gcount()) == image.pixels.size();
}

}  // namespace

bool read_png(const std::string& path, rgb_image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

bool render_pdf(const std::string& path, int page, int dpi, rgb_image& image, std::string* log)
{
    const std::string dir = make_temp_dir();
    const std::string p = std::to_string(page);
    const int status = run_command("pdftoppm -r " + std::to_string(dpi) + " -f " + p + " -l " + p +
                                       " -singlefile '" + path + "' " + dir + "/page",
                                   log);
    const bool ok = status == 0 && read_ppm(read_file(dir + "/page.ppm"), image);
    std::system(("rm -rf " + dir).c_str());
    return ok;
}

bool svg_parses(const std::string& path, std::string* log)
{
    return run_command("python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' '" + path + "'",
                       log) == 0;
}

bool render_svg(const std::string& path, int dpi, rgb_image& image, std::string* log)
{
    const std::string dir = make_temp_dir();
    const std::string d = std::to_string(dpi);
    const int status = run_command(
        "rsvg-convert -b white -d " + d + " -p " + d + " -f png -o " + dir + "/page.png '" + path + "'", log);
    const bool ok = status == 0 && read_png(dir + "/page.png", image);
    std::system(("rm -rf " + dir).c_str());
    return ok;
}
