// How often a piece of text occurs in another, overlaps included: the tests
// count pages, lines and messages with it.
#pragma once

#include <string>

inline int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
