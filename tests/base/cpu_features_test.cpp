// The processor features against CPUID read here by hand, and the narrower
// sets that the kernels' tests ask for.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// AVX2 is usable when CPUID leaf 7 has it and the system saves the 16- and
// 32-byte registers (XCR0 bits 1 and 2), which it announces by OSXSAVE.
bool avx2_by_hand()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
        return false;
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
}
#endif

TEST(CpuFeatures, DetectionAgreesWithCpuid)
{
    const cpu_features& f = cpu_supported();
#if defined(__x86_64__)
    EXPECT_TRUE(f.sse2);
    EXPECT_EQ(f.avx2, avx2_by_hand());
#elif defined(__i386__)
    EXPECT_EQ(f.avx2, avx2_by_hand());
#else
    EXPECT_EQ(f, cpu_features{});
#endif
}

TEST(CpuFeatures, EveryThreadSeesOneSetAndNarrowerSetsStayWithinIt)
{
    std::vector<const cpu_features*> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back([&s] { s = &cpu_supported(); });
    for (auto& t : threads)
        t.join();
    for (const cpu_features* s : seen)
        EXPECT_EQ(s, &cpu_supported());

    const cpu_features have = cpu_supported();
    const cpu_features cases[] = {{}, {.sse2 = true}, {.avx2 = true}, {.sse2 = true, .avx2 = true}};
    for (const cpu_features& allowed : cases) {
        const cpu_features got = cpu_supported_within(allowed);
        EXPECT_EQ(got.sse2, allowed.sse2 && have.sse2) << allowed.sse2 << allowed.avx2;
        EXPECT_EQ(got.avx2, allowed.avx2 && have.avx2) << allowed.sse2 << allowed.avx2;
    }
}

}  // namespace
