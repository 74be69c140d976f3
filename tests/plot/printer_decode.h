// Decoders of our own for the printer streams: PCL raster lines and impress
// patch lines back into landscape pages of dots. Each printer line is one
// landscape column; its bits run along the landscape y axis from y = 0.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

struct decoded_page {
    int xdots = 0, ydots = 0;
    std::vector<unsigned char> dots;  // column-major, 1 for a set dot
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < xdots && y < ydots &&
               dots[static_cast<std::size_t>(x) * ydots + y] != 0;
    }
    void set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < xdots && y < ydots)
            dots[static_cast<std::size_t>(x) * ydots + y] = 1;
    }
    // Set dots in columns x0..x1 - 1 and rows y0..y1 - 1.
    int ink(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                n += at(x, y);
        return n;
    }
};

struct decoded_stream {
    bool ok = true;      // every byte belonged to a known command
    std::string error;   // what was not understood, and where
    int resolution = 0;  // PCL: from ESC*t#R
    std::vector<decoded_page> pages;
};

// Sets the bits of one printer line (landscape column x) on the page.
inline void put_line(decoded_page& page, int x, const unsigned char* bytes, int count, int first_dot = 0)
{
    for (int b = 0; b < count; ++b)
        for (int k = 0; k < 8; ++k)
            if (bytes[b] & (0x80 >> k))
                page.set(x, first_dot + 8 * b + k);
}

// PCL: reset, top margin, raster resolution, start raster, raster rows and
// form feeds. A page starts with the first raster row after a form feed.
inline decoded_stream decode_pcl(const std::string& s, int xdots, int ydots)
{
    decoded_stream out;
    std::size_t at = 0;
    int line = 0;
    bool page_open = false;
    auto fail = [&](const std::string& what) {
        out.ok = false;
        out.error = what + " at byte " + std::to_string(at);
    };
    auto number = [&](char end) {
        std::size_t p = at;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
        if (p == at || p >= s.size() || s[p] != end)
            return -1;
        const int v = std::atoi(s.substr(at, p - at).c_str());
        at = p + 1;
        return v;
    };
    while (out.ok && at < s.size()) {
        if (s[at] == '\f') {
            page_open = false;
            ++at;
            continue;
        }
        if (s[at] != '\033') {
            fail("stray byte");
            break;
        }
        const std::string rest = s.substr(at + 1, 3);
        if (rest.rfind("E", 0) == 0) {
            at += 2;
        } else if (rest == "&l0") {
            at += 4;
            if (at >= s.size() || s[at++] != 'E')
                fail("top margin");
        } else if (rest.rfind("*t", 0) == 0) {
            at += 3;
            out.resolution = number('R');
        } else if (rest == "*r0") {
            at += 4;
            if (at >= s.size() || s[at++] != 'A')
                fail("start raster");
        } else if (rest.rfind("*b", 0) == 0) {
            at += 3;
            const int count = number('W');
            if (count < 0 || at + count > s.size()) {
                fail("raster row");
                break;
            }
            if (!page_open) {
                out.pages.push_back(
                    {xdots, ydots, std::vector<unsigned char>(static_cast<std::size_t>(xdots) * ydots)});
                page_open = true;
                line = 0;
            }
            put_line(out.pages.back(), line++, reinterpret_cast<const unsigned char*>(s.data() + at), count);
            at += static_cast<std::size_t>(count);
        } else {
            fail("unknown escape");
        }
    }
    return out;
}

// impress: the document header, then absolute horizontal positions, bitmaps
// of patches, relative vertical moves, page ends and the document end.
inline decoded_stream decode_impress(const std::string& s, int xdots, int ydots)
{
    decoded_stream out;
    const std::string header = "@document(language impress)";
    std::size_t at = 0;
    if (s.rfind(header, 0) == 0)
        at = header.size();
    int h = 0, v = 0;
    bool page_open = false, ended = false;
    auto byte = [&](std::size_t p) { return static_cast<unsigned char>(s[p]); };
    auto be16 = [&](std::size_t p) { return byte(p) << 8 | byte(p + 1); };
    while (out.ok && at < s.size()) {
        if (ended) {
            out.ok = false;
            out.error = "bytes after the document end at " + std::to_string(at);
            break;
        }
        const unsigned char c = byte(at);
        if (!page_open && c != 219 && c != 255) {
            out.pages.push_back(
                {xdots, ydots, std::vector<unsigned char>(static_cast<std::size_t>(xdots) * ydots)});
            page_open = true;
            h = v = 0;
        }
        if (c == 135 && at + 3 <= s.size()) {
            h = be16(at + 1);
            at += 3;
        } else if (c == 138 && at + 3 <= s.size()) {
            v += be16(at + 1);
            at += 3;
        } else if (c == 235 && at + 4 <= s.size() && byte(at + 1) == 15 && byte(at + 3) == 1) {
            const int patches = byte(at + 2);
            at += 4;
            if (at + 128u * patches > s.size()) {
                out.ok = false;
                out.error = "short bitmap";
                break;
            }
            for (int p = 0; p < patches; ++p)
                for (int line = 0; line < 32; ++line) {
                    put_line(out.pages.back(), v + line,
                             reinterpret_cast<const unsigned char*>(s.data() + at), 4, h + 32 * p);
                    at += 4;
                }
        } else if (c == 219) {
            page_open = false;
            ++at;
        } else if (c == 255) {
            ended = true;
            ++at;
        } else {
            out.ok = false;
            out.error = "unknown command " + std::to_string(c) + " at byte " + std::to_string(at);
        }
    }
    if (!ended && out.ok) {
        out.ok = false;
        out.error = "no document end";
    }
    return out;
}
