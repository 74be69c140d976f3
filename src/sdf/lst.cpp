// ASCII lists: one sample value per line (or a first column, a comma and the
// value); "; rate=N" sets the sample rate. Read whole into memory.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

struct lst_line {
    bool number = false;      // a number line
    double value = 0.0;       // its value
    bool fractional = false;  // a real number other than 0
};

bool number_start(char c)
{
    return c == '+' || c == ',' || c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9');
}

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of the decimal real number at the start of p: sign, digits, a
// point, digits, an exponent.
const char* decimal_end(const char* p)
{
    if (*p == '+' || *p == '-')
        ++p;
    while (digit(*p))
        ++p;
    if (*p == '.')
        ++p;
    while (digit(*p))
        ++p;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (digit(*e)) {
            while (digit(*e))
                ++e;
            p = e;
        }
    }
    return p;
}

// The leading decimal real number of p; 0 when p does not begin with one
// (hexadecimal, infinities and NaN are no decimal numbers).
double leading_real(const char* p)
{
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end != decimal_end(p) || !std::isfinite(v))
        return 0.0;
    return v;
}

lst_line parse_line(const char* text)
{
    lst_line l;
    const char* p = skip_blanks(text);
    if (!number_start(*p))
        return l;
    if (const char* comma = std::strchr(text, ',')) {
        p = skip_blanks(comma + 1);
        if (!number_start(*p))
            return l;
    }
    l.number = true;
    if (std::strchr(p, '.')) {
        l.value = leading_real(p);
        l.fractional = l.value != 0.0;
    } else {
        l.value = static_cast<double>(std::strtol(p, nullptr, 10));
    }
    return l;
}

// One line of any length (without its line end); false at the end of file.
bool next_line(std::FILE* f, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

constexpr char rate_prefix[] = "; rate=";

}  // namespace

int lst_probe(const probe_input& in)
{
    return text_head(in.head, in.size) ? kind_lst : -1;
}

open_result read_lst(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "r"));
    if (!f)
        return open_silent_failure();
    int rate = clip_int(rec.run->params.fpar[fp::rate]);

    // First pass: count the number lines, find the peak and whether the
    // values are fractional.
    std::string line;
    std::size_t count = 0;
    double peak = 0.0;
    bool fractional = false;
    while (next_line(f.get(), line)) {
        const lst_line l = parse_line(line.c_str());
        if (!l.number)
            continue;
        ++count;
        peak = std::fmax(peak, std::fabs(l.value));
        fractional = fractional || l.fractional;
    }
    if (count > static_cast<std::size_t>(INT_MAX))
        count = INT_MAX;

    recording& s = rec;
    std::vector<std::int16_t>& out = s.memory_samples;
    try {
        out.clear();
        out.reserve(count);
    } catch (const std::bad_alloc&) {
        return open_silent_failure();
    }
    float scale = 1.0f;
    if (fractional && peak > 0.0)
        scale = peak <= FLT_MAX ? 32767.0f / static_cast<float>(peak) : 0.0f;

    // Second pass: store the values; a rate line counts only before the last
    // number line.
    std::rewind(f.get());
    while (out.size() < count && next_line(f.get(), line)) {
        if (line.compare(0, sizeof rate_prefix - 1, rate_prefix) == 0) {
            const long r = std::strtol(line.c_str() + sizeof rate_prefix - 1, nullptr, 10);
            rate = static_cast<int>(std::clamp<long>(r, INT_MIN, INT_MAX));
            continue;
        }
        const lst_line l = parse_line(line.c_str());
        if (l.number)
            out.push_back(wrap16(fractional ? l.value * scale : l.value));
    }
    f.reset();
    s.sample_rate = rate > 0 ? static_cast<float>(rate) : ask_sample_rate(rec);
    s.sample_count = static_cast<int>(out.size());
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_int16_layout(rec, 0, 0);
    return open_done();
}
