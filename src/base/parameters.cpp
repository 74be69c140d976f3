// The parameter store and its name=value assignment.
#include "parameters.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

std::int8_t bpar[bp::count];
float fpar[fp::count];

#define MIRANO_PARAM_NAME(name, value) #name,
const char* const bpar_names[bp::count] = {MIRANO_BPAR_TABLE(MIRANO_PARAM_NAME)};
const char* const fpar_names[fp::count] = {MIRANO_FPAR_TABLE(MIRANO_PARAM_NAME)};
#undef MIRANO_PARAM_NAME

namespace {

#define MIRANO_PARAM_DEFAULT(name, value) value,
constexpr std::int8_t bpar_defaults[bp::count] = {MIRANO_BPAR_TABLE(MIRANO_PARAM_DEFAULT)};
constexpr float fpar_defaults[fp::count] = {MIRANO_FPAR_TABLE(MIRANO_PARAM_DEFAULT)};
#undef MIRANO_PARAM_DEFAULT

static_assert(bp::cmap == 38 && bp::count == 39 && fp::count == 49);

constexpr int match_length = 4;

// Compares the first four characters of text with those of name, folding
// upper-case letters of the text to lower case in place as it goes.
bool name_matches(char* text, const char* name)
{
    for (int i = 0; i < match_length; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        if (text[i] == '\0' || text[i] != name[i])
            return false;
    }
    return true;
}

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Decimal integer conversion reduced to its low 8 bits (two's complement):
// blanks skipped, optional sign, digits up to the first non-digit.
std::int8_t byte_value(const char* s)
{
    while (is_blank(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    unsigned value = 0;  // arithmetic modulo 2^32 keeps the low 8 bits exact
    while (*s >= '0' && *s <= '9')
        value = value * 10u + static_cast<unsigned>(*s++ - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xffu));
}

// Floating-point conversion of standard decimal or exponent notation, rounded
// to single precision; no number gives 0. Words such as "nan", "inf" or hex
// forms are not numbers here.
float float_value(const char* s)
{
    while (is_blank(*s))
        ++s;
    const char* p = s;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    bool any = p > digits;
    if (*p == '.') {
        ++p;
        const char* fraction = p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        any = any || p > fraction;
    }
    if (!any)
        return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            p = q;
        }
    }
    const std::string number(s, p);
    const double d = std::strtod(number.c_str(), nullptr);
    if (d > FLT_MAX)
        return HUGE_VALF;
    if (d < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(d);
}

}  // namespace

void reset_parameters()
{
    for (int i = 0; i < bp::count; ++i)
        bpar[i] = bpar_defaults[i];
    for (int i = 0; i < fp::count; ++i)
        fpar[i] = fpar_defaults[i];
}

void assign_parameter(char* text)
{
    char* equals = text;
    while (*equals != '\0' && *equals != '=')
        ++equals;
    if (*equals != '=')
        return;
    const char* value = equals + 1;

    for (int i = 0; i < bp::count; ++i)
        if (name_matches(text, bpar_names[i]))
            bpar[i] = byte_value(value);
    for (int i = 0; i < fp::count; ++i)
        if (name_matches(text, fpar_names[i]))
            fpar[i] = float_value(value);
}
