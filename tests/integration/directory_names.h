// The names in a directory, for tests that a run leaves no stray or
// temporary file behind.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// The names in dir, hidden ones included, sorted.
inline std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
