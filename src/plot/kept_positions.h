// A copy of the image strips' shared positions, kept beside work done for
// them (the taps of a strip) to tell when they have changed. Positions are
// compared bit for bit: the same bits give the same work.
#pragma once

#include <cstring>
#include <vector>

struct kept_positions {
    bool present = false;
    std::vector<float> values;

    // True when positions (n + 1 of them, or none) are the ones kept.
    bool same(const float* positions, int n) const
    {
        if (present != (positions != nullptr))
            return false;
        return positions == nullptr ||
               (values.size() == static_cast<std::size_t>(n) + 1 &&
                std::memcmp(values.data(), positions, values.size() * sizeof(float)) == 0);
    }
    void keep(const float* positions, int n)
    {
        present = positions != nullptr;
        if (positions != nullptr)
            values.assign(positions, positions + n + 1);
        else
            values.clear();
    }
};
