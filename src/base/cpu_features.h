// The processor's instruction-set extensions that the vector paths use (the
// FFT, the PNG stream's Adler-32, the waveform scan's sums), detected once
// for the process.
#pragma once

struct cpu_features {
    bool sse2 = false;  // 16-byte integer lanes: the x86-64 build's baseline
    bool avx2 = false;  // 32-byte lanes, when the processor has them and the system saves them

    bool operator==(const cpu_features&) const = default;
};

// What this processor and this build can run: detected on the first call,
// thread-safely, and the same for the rest of the process.
const cpu_features& cpu_supported();

// The supported features that allowed also has: cpu_features{} gives the
// plain paths, a narrower set the paths between, so that tests and
// benchmarks can run each path the processor has against the plain one. The
// kernels take only sets made here or by cpu_supported.
cpu_features cpu_supported_within(const cpu_features& allowed);
