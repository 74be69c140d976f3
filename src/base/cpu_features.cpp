// Detection by the compiler's run-time check, which reads CPUID and, for the
// 32-byte registers, whether the system saves them across a switch (XGETBV).
#include "cpu_features.h"

namespace {

cpu_features detect()
{
    cpu_features f;
#if defined(__SSE2__)
    f.sse2 = true;
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    f.avx2 = __builtin_cpu_supports("avx2");
#endif
    return f;
}

}  // namespace

const cpu_features& cpu_supported()
{
    static const cpu_features detected = detect();
    return detected;
}

cpu_features cpu_supported_within(const cpu_features& allowed)
{
    const cpu_features& have = cpu_supported();
    return {.sse2 = have.sse2 && allowed.sse2, .avx2 = have.avx2 && allowed.avx2};
}
