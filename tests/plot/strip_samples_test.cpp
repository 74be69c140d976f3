// A strip's samples taken in one pass, two at a time where the processor
// allows, against each sample taken on its own from its three taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strip_samples.h"

namespace {

TEST(StripSamples, TheOnePassGivesEachSamplesOwnLevel)
{
    // Levels at both ends of the range and between, and uneven positions.
    const std::vector<unsigned char> levels = {0, 255, 17, 254, 1, 128, 200, 3};
    const std::vector<float> positions = {0.0f, 0.05f, 0.2f, 0.3f, 0.55f, 0.7f, 0.9f, 1.0f};
    const struct {
        int m, n;
        bool positioned;
    } cases[] = {{1, 7, false}, {2, 7, false},   {7, 7, false}, {8, 7, true},
                 {33, 7, true}, {100, 7, false}, {5, 0, false}, {64, 3, true}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.m) + " samples of " + std::to_string(c.n + 1) + " levels" +
                                 (c.positioned ? ", positioned" : "");
        strip_tap_cache cache;
        const std::vector<image_tap>& taps =
            strip_taps(cache, c.m, c.n, c.positioned ? positions.data() : nullptr);
        std::vector<int> out(static_cast<std::size_t>(c.m), -1);
        strip_sample_levels(cache, levels.data(), out.data());
        for (int i = 0; i < c.m; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], strip_sample_level(taps, i, levels.data()))
                << name << ", sample " << i;
    }
}

}  // namespace
