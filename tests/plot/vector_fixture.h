// Test support for the PDF and SVG pages: real consumers read them (qpdf,
// pdftoppm, an XML parser, rsvg-convert) and the pictures come back as RGB.
#pragma once

#include <string>

#include "plot_fixture.h"

// An RGB picture, row 0 at the top.
struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // r, g, b per pixel
    rgb_colour at(int column, int row) const
    {
        const unsigned char* p = &pixels[3 * (static_cast<std::size_t>(row) * width + column)];
        return {p[0], p[1], p[2]};
    }
    // The page as grey in the orientation of the rendered EPS page, so that
    // landscape dot (X, Y) of an upright page of ydots rows is at column Y,
    // row X.
    grey_image as_eps_page() const;
};

// Runs a shell command; its standard output and error go to *log.
int run_command(const std::string& command, std::string* log = nullptr);

// qpdf --check passes.
bool pdf_checks(const std::string& path, std::string* log = nullptr);
// The number of pages, from qpdf; -1 when qpdf fails.
int pdf_page_count(const std::string& path);
// The size of a page's media box in points, from pdfinfo.
bool pdf_page_size(const std::string& path, int page, double& width, double& height);
// Renders one page (from 1) with pdftoppm.
bool render_pdf(const std::string& path, int page, int dpi, rgb_image& image, std::string* log = nullptr);

// Reads a PNG file as RGB.
bool read_png(const std::string& path, rgb_image& image);

// The file parses as XML.
bool svg_parses(const std::string& path, std::string* log = nullptr);
// Renders an SVG on white with rsvg-convert.
bool render_svg(const std::string& path, int dpi, rgb_image& image, std::string* log = nullptr);
