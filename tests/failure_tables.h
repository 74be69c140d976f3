// What every layer's table of failures holds to: each text is a whole
// message that ends in a line end (a single line unless the layer's messages
// may run to two), and no two rows say the same.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "failure.h"

template <std::size_t rows>
void expect_whole_distinct_messages(const failure_text (&table)[rows], bool single_lines = true)
{
    std::set<std::string> seen;
    for (const failure_text& row : table) {
        const std::string text = row.format;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << text;
        if (single_lines) {
            EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        }
        EXPECT_TRUE(seen.insert(text).second) << "twice: " << text;
    }
}
