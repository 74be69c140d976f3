// The generated stroke-font table against the lettering's cell metrics.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "font.h"

namespace {

struct metric {
    char c;
    int bearing, advance;
};

// Left bearing and advance width of every printable character.
const metric metrics[] = {
    {' ', 0, 20},  {'!', 5, 10},  {'"', 8, 16},  {'#', 8, 17},  {'$', 12, 24}, {'%', 12, 24}, {'&', 13, 26},
    {'\'', 6, 12}, {'(', 7, 14},  {')', 7, 14},  {'*', 8, 16},  {'+', 13, 26}, {',', 5, 10},  {'-', 13, 26},
    {'.', 5, 10},  {'/', 11, 22}, {'0', 10, 20}, {'1', 10, 20}, {'2', 10, 20}, {'3', 10, 20}, {'4', 10, 20},
    {'5', 10, 20}, {'6', 10, 20}, {'7', 10, 20}, {'8', 10, 20}, {'9', 10, 20}, {':', 5, 10},  {';', 5, 10},
    {'<', 12, 24}, {'=', 13, 26}, {'>', 12, 24}, {'?', 9, 18},  {'@', 13, 27}, {'A', 9, 18},  {'B', 11, 21},
    {'C', 10, 21}, {'D', 11, 21}, {'E', 10, 19}, {'F', 10, 18}, {'G', 10, 21}, {'H', 11, 22}, {'I', 4, 8},
    {'J', 8, 16},  {'K', 11, 21}, {'L', 10, 17}, {'M', 12, 24}, {'N', 11, 22}, {'O', 11, 22}, {'P', 11, 21},
    {'Q', 11, 22}, {'R', 11, 21}, {'S', 10, 20}, {'T', 8, 16},  {'U', 11, 22}, {'V', 9, 18},  {'W', 12, 24},
    {'X', 10, 20}, {'Y', 9, 18},  {'Z', 10, 20}, {'[', 7, 14},  {'\\', 7, 14}, {']', 7, 14},  {'^', 11, 22},
    {'_', 14, 28}, {'`', 6, 12},  {'a', 9, 19},  {'b', 10, 19}, {'c', 9, 18},  {'d', 9, 19},  {'e', 9, 18},
    {'f', 5, 12},  {'g', 9, 19},  {'h', 9, 19},  {'i', 4, 8},   {'j', 5, 10},  {'k', 9, 17},  {'l', 4, 8},
    {'m', 15, 30}, {'n', 9, 19},  {'o', 9, 19},  {'p', 10, 19}, {'q', 9, 19},  {'r', 7, 13},  {'s', 8, 17},
    {'t', 5, 12},  {'u', 9, 19},  {'v', 8, 16},  {'w', 11, 22}, {'x', 8, 17},  {'y', 8, 16},  {'z', 8, 17},
    {'{', 7, 14},  {'|', 4, 8},   {'}', 7, 14},  {'~', 12, 24},
};

using pairs = std::vector<std::pair<int, int>>;

pairs glyph(char c)
{
    pairs out;
    const auto code = static_cast<unsigned char>(c);
    for (int p = font_first[code]; p < font_first[code + 1]; ++p)
        out.emplace_back(font_points[p - 1][0], font_points[p - 1][1]);
    return out;
}

TEST(FontTable, EveryPrintableCharacterHasItsBearingAndAdvance)
{
    ASSERT_EQ(std::size(metrics), 95u);
    for (const metric& m : metrics) {
        const auto code = static_cast<unsigned char>(m.c);
        EXPECT_EQ(font_bearing[code], m.bearing) << "'" << m.c << "'";
        EXPECT_EQ(font_advance[code], m.advance) << "'" << m.c << "'";
    }
}

TEST(FontTable, GlyphsOfCapitalAAndHyphen)
{
    EXPECT_EQ(glyph('A'), (pairs{{139, 127},
                                 {118, 119},
                                 {1, 255},
                                 {139, 127},
                                 {118, 135},
                                 {1, 255},
                                 {125, 122},
                                 {125, 132},
                                 {7, 255}}));
    EXPECT_EQ(glyph('-'), (pairs{{127, 118}, {127, 136}, {7, 255}}));
}

TEST(FontTable, GlyphListIsWellFormed)
{
    for (int c = 0; c <= 32; ++c)
        EXPECT_EQ(font_first[c], font_first[c + 1]) << "code " << c << " has no points";
    for (int c = 33; c < font_char_count; ++c) {
        SCOPED_TRACE(c);
        ASSERT_LT(font_first[c], font_first[c + 1]);
        const pairs g = glyph(static_cast<char>(c));
        EXPECT_EQ(g.back(), (std::pair<int, int>{font_end, font_marker}));
        for (std::size_t i = 0; i + 1 < g.size(); ++i) {
            const auto [v, h] = g[i];
            if (h == font_marker) {
                EXPECT_EQ(v, font_pen_up);
                continue;
            }
            // Inside the font's em square, with room on both sides of the centre line.
            EXPECT_GE(v, font_zero - 16 - 4);
            EXPECT_LE(v, font_zero + 20);
            EXPECT_LE(std::abs(h - font_zero), font_advance[c]);
        }
    }
    EXPECT_EQ(font_first[font_char_count] - 1, font_point_count);
}

}  // namespace
