// The in-place real FFT.
//
// A real sequence of n values is transformed as a complex sequence z of n/2
// values (z[j] = x[2j] + i x[2j+1]) by a radix-4 Stockham FFT in split form
// (separate real and imaginary arrays, so whole vectors of four lanes go
// through each butterfly), followed by the split step that turns Z into the
// half spectrum of x. Twiddle factors depend on the length alone: they are
// computed in double once per length and kept for the process in static
// storage. The work areas belong to the caller (an fft_work), so that
// transforms in different states share nothing that changes; a transform of
// a length its work has already held never allocates.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "analysis.h"
#include "fft_paths.h"

namespace {

constexpr int max_log2 = 15;  // n up to 32768
constexpr int max_complex = 1 << (max_log2 - 1);
constexpr double two_pi = 6.283185307179586;

// ------------------------------------------------------------------ vectors

typedef float v4 __attribute__((vector_size(16)));

inline v4 load(const float* p)
{
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, v4 v)
{
    std::memcpy(p, &v, sizeof v);
}

inline v4 reversed(v4 v)
{
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

// Eight lanes, for the AVX2 path: the same operations on twice the values.
// Functions on them are inlined into that path and never called across the
// ABI, so the note about passing them without AVX does not apply.
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v8 __attribute__((vector_size(32)));

inline v8 reversed(v8 v)
{
    return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

template <typename V> constexpr int lanes = sizeof(V) / sizeof(float);

template <typename V> inline V load_v(const float* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> inline void store_v(float* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Every lane f (a sum with zero would lose the sign of -0).
template <typename V> inline V splat_v(float f)
{
    V v;
    for (int i = 0; i < lanes<V>; ++i)
        v[i] = f;
    return v;
}

// The real and imaginary lanes interleaved: the first and second halves.
inline v4 interleave_low(v4 r, v4 i)
{
    return __builtin_shufflevector(r, i, 0, 4, 1, 5);
}
inline v4 interleave_high(v4 r, v4 i)
{
    return __builtin_shufflevector(r, i, 2, 6, 3, 7);
}
inline v8 interleave_low(v8 r, v8 i)
{
    return __builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline v8 interleave_high(v8 r, v8 i)
{
    return __builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15);
}

// ------------------------------------------------------------------ twiddles

// Stage twiddles of one sub-transform length L: w^p, w^2p, w^3p with
// w = exp(-2 pi i / L), p = 0 .. L/4 - 1, each as real and imaginary arrays.
struct stage_twiddles {
    const float* w1r;
    const float* w1i;
    const float* w2r;
    const float* w2i;
    const float* w3r;
    const float* w3i;
};

// Split-step twiddles of one real length n: cos and -sin of 2 pi k / n for
// k = 0 .. n/4 + 3 (the vector loop reads up to three past n/4).
struct split_twiddles {
    const float* cr;
    const float* ci;
};

// Storage for every length: stage tables total 6 * (L/4) over L = 4 .. 2^14,
// split tables 2 * (n/4 + 4) over n = 2 .. 2^15. Each length has its fixed
// place in the pools.
constexpr int stage_pool_size = 6 * (max_complex / 2);
constexpr int split_pool_size = 2 * (1 << (max_log2 - 1)) + 8 * (max_log2 + 1);

constexpr int stage_offset(int log2_length)
{
    int offset = 0;
    for (int j = 2; j < log2_length; ++j)
        offset += 6 * ((1 << j) / 4);
    return offset;
}

constexpr int split_offset(int log2_n)
{
    int offset = 0;
    for (int j = 1; j < log2_n; ++j)
        offset += 2 * ((1 << j) / 4 + 4);
    return offset;
}

static_assert(stage_offset(max_log2) <= stage_pool_size);
static_assert(split_offset(max_log2 + 1) <= split_pool_size);

// The tables of every length, each built once for the process on its first
// use, under its own once-flag, and never changed after: they depend on the
// length alone. The ready flags let later calls skip the once-flag.
struct twiddle_store {
    alignas(64) float stage_pool[stage_pool_size] = {};
    alignas(64) float split_pool[split_pool_size] = {};
    stage_twiddles stage[max_log2] = {};
    split_twiddles split[max_log2 + 1] = {};
    std::atomic<bool> stage_ready[max_log2] = {};
    std::atomic<bool> split_ready[max_log2 + 1] = {};
    std::once_flag stage_once[max_log2];
    std::once_flag split_once[max_log2 + 1];
};

// Constant-initialised (all zero), so that the store itself needs no guard.
twiddle_store& twiddles()
{
    constinit static twiddle_store store;
    return store;
}

// Cos and sin of 2 pi num / den, exact at the quarter turns.
void unit_root(long num, long den, double& c, double& s)
{
    long r = num % den;
    if (r * 4 == den) {
        c = 0.0;
        s = 1.0;
        return;
    }
    if (r * 2 == den) {
        c = -1.0;
        s = 0.0;
        return;
    }
    double angle = two_pi * static_cast<double>(r) / static_cast<double>(den);
    c = std::cos(angle);
    s = std::sin(angle);
}

void build_stage_table(twiddle_store& store, int log2_length)
{
    int length = 1 << log2_length;
    int quarter = length / 4;
    float* w[6];
    float* p = store.stage_pool + stage_offset(log2_length);
    for (float*& table : w) {
        table = p;
        p += quarter;
    }
    for (int q = 0; q < quarter; ++q) {
        for (int m = 1; m <= 3; ++m) {
            double c, s;
            unit_root(static_cast<long>(m) * q, length, c, s);
            w[2 * (m - 1)][q] = static_cast<float>(c);
            w[2 * (m - 1) + 1][q] = static_cast<float>(-s);
        }
    }
    store.stage[log2_length] = {w[0], w[1], w[2], w[3], w[4], w[5]};
}

void build_split_table(twiddle_store& store, int log2_n)
{
    int n = 1 << log2_n;
    int count = n / 4 + 4;
    float* cr = store.split_pool + split_offset(log2_n);
    float* ci = cr + count;
    for (int k = 0; k < count; ++k) {
        double c, s;
        unit_root(k, n, c, s);
        cr[k] = static_cast<float>(c);
        ci[k] = static_cast<float>(-s);
    }
    store.split[log2_n] = {cr, ci};
}

const stage_twiddles& stage_table(int log2_length)
{
    twiddle_store& store = twiddles();
    if (!store.stage_ready[log2_length].load(std::memory_order_acquire))
        std::call_once(store.stage_once[log2_length], [&store, log2_length] {
            build_stage_table(store, log2_length);
            store.stage_ready[log2_length].store(true, std::memory_order_release);
        });
    return store.stage[log2_length];
}

const split_twiddles& split_table(int log2_n)
{
    twiddle_store& store = twiddles();
    if (!store.split_ready[log2_n].load(std::memory_order_acquire))
        std::call_once(store.split_once[log2_n], [&store, log2_n] {
            build_split_table(store, log2_n);
            store.split_ready[log2_n].store(true, std::memory_order_release);
        });
    return store.split[log2_n];
}

// ------------------------------------------------------------------ buffers

// Two split-form work areas that the stages ping-pong between, carved from
// an fft_work. The four arrays are staggered so that a load from one and a
// store to another never share their low address bits (which would make the
// processor treat them as dependent).
struct work_area {
    float* re;
    float* im;
};

constexpr int work_stagger = 80;  // floats
constexpr std::size_t work_alignment = 64;

// Floats of storage for work areas of the complex length, with room to align them.
constexpr std::size_t work_floats(int complex_length)
{
    return 4 * (static_cast<std::size_t>(complex_length) + work_stagger) + work_alignment / sizeof(float);
}

// The work areas of an fft_work that holds at least the complex length.
void work_areas(fft_work& work, work_area (&area)[2])
{
    void* p = work.storage.get();
    std::size_t space = work_floats(work.complex_capacity) * sizeof(float);
    float* base = static_cast<float*>(std::align(work_alignment, sizeof(float), p, space));
    const int stride = work.complex_capacity + work_stagger;
    area[0] = {base, base + stride};
    area[1] = {base + 2 * stride, base + 3 * stride};
}

// ------------------------------------------------------------------ scalar path

// One radix-4 Stockham stage of sub-transform length L and stride s on split
// arrays (L * s = the complex length); any s.
void stage4_scalar(int log2_length, int s, const work_area& in, work_area& out)
{
    const stage_twiddles& t = stage_table(log2_length);
    int quarter = (1 << log2_length) / 4;
    for (int p = 0; p < quarter; ++p) {
        float w1r = t.w1r[p], w1i = t.w1i[p];
        float w2r = t.w2r[p], w2i = t.w2i[p];
        float w3r = t.w3r[p], w3i = t.w3i[p];
        for (int q = 0; q < s; ++q) {
            int ia = q + s * p, step = s * quarter;
            float ar = in.re[ia], ai = in.im[ia];
            float br = in.re[ia + step], bi = in.im[ia + step];
            float cr = in.re[ia + 2 * step], ci = in.im[ia + 2 * step];
            float dr = in.re[ia + 3 * step], di = in.im[ia + 3 * step];
            float apcr = ar + cr, apci = ai + ci, amcr = ar - cr, amci = ai - ci;
            float bpdr = br + dr, bpdi = bi + di, bmdr = br - dr, bmdi = bi - di;
            float t1r = amcr + bmdi, t1i = amci - bmdr;
            float t2r = apcr - bpdr, t2i = apci - bpdi;
            float t3r = amcr - bmdi, t3i = amci + bmdr;
            int io = q + s * 4 * p;
            out.re[io] = apcr + bpdr;
            out.im[io] = apci + bpdi;
            out.re[io + s] = w1r * t1r - w1i * t1i;
            out.im[io + s] = w1r * t1i + w1i * t1r;
            out.re[io + 2 * s] = w2r * t2r - w2i * t2i;
            out.im[io + 2 * s] = w2r * t2i + w2i * t2r;
            out.re[io + 3 * s] = w3r * t3r - w3i * t3i;
            out.im[io + 3 * s] = w3r * t3i + w3i * t3r;
        }
    }
}

// The closing radix-2 stage (length 2, stride s = half the complex length).
void stage2_scalar(int s, const work_area& in, work_area& out)
{
    for (int q = 0; q < s; ++q) {
        float ar = in.re[q], ai = in.im[q], br = in.re[q + s], bi = in.im[q + s];
        out.re[q] = ar + br;
        out.im[q] = ai + bi;
        out.re[q + s] = ar - br;
        out.im[q + s] = ai - bi;
    }
}

// The split step for one pair of bins (k, m - k), k in 1 .. m/2.
inline void split_pair(const work_area& z, const split_twiddles& t, int m, int k, float* x)
{
    float zr = z.re[k], zi = z.im[k], yr = z.re[m - k], yi = z.im[m - k];
    float er = 0.5f * (zr + yr), ei = 0.5f * (zi - yi);
    float orr = 0.5f * (zi + yi), oi = -0.5f * (zr - yr);
    float tr = t.cr[k] * orr - t.ci[k] * oi;
    float ti = t.cr[k] * oi + t.ci[k] * orr;
    x[2 * k] = er + tr;
    x[2 * k + 1] = ei + ti;
    x[2 * (m - k)] = er - tr;
    x[2 * (m - k) + 1] = ti - ei;
}

// Small lengths (n up to 16): every step on scalars.
void fft_small(work_area (&work)[2], float* x, int log2_n)
{
    int m = 1 << (log2_n - 1);
    work_area* in = &work[0];
    work_area* out = &work[1];
    for (int j = 0; j < m; ++j) {
        in->re[j] = x[2 * j];
        in->im[j] = x[2 * j + 1];
    }
    int log2_length = log2_n - 1;
    int s = 1;
    for (; log2_length >= 2; log2_length -= 2, s *= 4) {
        stage4_scalar(log2_length, s, *in, *out);
        std::swap(in, out);
    }
    if (log2_length == 1) {
        stage2_scalar(s, *in, *out);
        std::swap(in, out);
    }
    const split_twiddles& t = split_table(log2_n);
    float z0r = in->re[0], z0i = in->im[0];
    for (int k = 1; k <= m / 2; ++k)
        split_pair(*in, t, m, k, x);
    x[0] = z0r + z0i;
    x[1] = z0r - z0i;
}

// ------------------------------------------------------------------ vector path

// Transposes four vectors of four lanes in place.
inline void transpose(v4& a, v4& b, v4& c, v4& d)
{
    v4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    v4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    v4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    v4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Four consecutive complex values of the packed input as split vectors.
inline void load_packed(const float* x, v4& re, v4& im)
{
    v4 lo = load(x), hi = load(x + 4);
    re = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    im = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
}

// Radix-4 butterfly with twiddles on vectors; results in a, b, c, d.
template <typename V = v4> struct cv {
    V r, i;
};

template <typename V> inline cv<V> cmul(V wr, V wi, V r, V i)
{
    return {wr * r - wi * i, wr * i + wi * r};
}

template <typename V>
inline void butterfly(cv<V>& a, cv<V>& b, cv<V>& c, cv<V>& d, V w1r, V w1i, V w2r, V w2i, V w3r, V w3i)
{
    V apcr = a.r + c.r, apci = a.i + c.i, amcr = a.r - c.r, amci = a.i - c.i;
    V bpdr = b.r + d.r, bpdi = b.i + d.i, bmdr = b.r - d.r, bmdi = b.i - d.i;
    a = {apcr + bpdr, apci + bpdi};
    b = cmul(w1r, w1i, amcr + bmdi, amci - bmdr);
    c = cmul(w2r, w2i, apcr - bpdr, apci - bpdi);
    d = cmul(w3r, w3i, amcr - bmdi, amci + bmdr);
}

// First stage (stride 1): reads the packed input, vectorised over p, and
// writes the four outputs of each p next to each other by a transpose.
void stage4_first(const float* x, int log2_m, work_area& out)
{
    const stage_twiddles& t = stage_table(log2_m);
    int quarter = (1 << log2_m) / 4;
    for (int p = 0; p < quarter; p += 4) {
        cv<v4> a, b, c, d;
        load_packed(x + 2 * p, a.r, a.i);
        load_packed(x + 2 * (p + quarter), b.r, b.i);
        load_packed(x + 2 * (p + 2 * quarter), c.r, c.i);
        load_packed(x + 2 * (p + 3 * quarter), d.r, d.i);
        butterfly(a, b, c, d, load(t.w1r + p), load(t.w1i + p), load(t.w2r + p), load(t.w2i + p),
                  load(t.w3r + p), load(t.w3i + p));
        transpose(a.r, b.r, c.r, d.r);
        transpose(a.i, b.i, c.i, d.i);
        float* re = out.re + 4 * p;
        float* im = out.im + 4 * p;
        store(re, a.r), store(re + 4, b.r), store(re + 8, c.r), store(re + 12, d.r);
        store(im, a.i), store(im + 4, b.i), store(im + 8, c.i), store(im + 12, d.i);
    }
}

// A later stage (stride s a multiple of the lanes): vectorised over q,
// twiddles broadcast.
template <typename V> void stage4_vector(int log2_length, int s, const work_area& in, work_area& out)
{
    const stage_twiddles& t = stage_table(log2_length);
    int quarter = (1 << log2_length) / 4;
    int step = s * quarter;
    for (int p = 0; p < quarter; ++p) {
        V w1r = splat_v<V>(t.w1r[p]), w1i = splat_v<V>(t.w1i[p]);
        V w2r = splat_v<V>(t.w2r[p]), w2i = splat_v<V>(t.w2i[p]);
        V w3r = splat_v<V>(t.w3r[p]), w3i = splat_v<V>(t.w3i[p]);
        const float* ir = in.re + s * p;
        const float* ii = in.im + s * p;
        float* orr = out.re + 4 * s * p;
        float* oi = out.im + 4 * s * p;
        for (int q = 0; q < s; q += lanes<V>) {
            cv<V> a{load_v<V>(ir + q), load_v<V>(ii + q)};
            cv<V> b{load_v<V>(ir + q + step), load_v<V>(ii + q + step)};
            cv<V> c{load_v<V>(ir + q + 2 * step), load_v<V>(ii + q + 2 * step)};
            cv<V> d{load_v<V>(ir + q + 3 * step), load_v<V>(ii + q + 3 * step)};
            butterfly(a, b, c, d, w1r, w1i, w2r, w2i, w3r, w3i);
            store_v(orr + q, a.r), store_v(oi + q, a.i);
            store_v(orr + q + s, b.r), store_v(oi + q + s, b.i);
            store_v(orr + q + 2 * s, c.r), store_v(oi + q + 2 * s, c.i);
            store_v(orr + q + 3 * s, d.r), store_v(oi + q + 3 * s, d.i);
        }
    }
}

template <typename V> void stage2_vector(int s, const work_area& in, work_area& out)
{
    for (int q = 0; q < s; q += lanes<V>) {
        V ar = load_v<V>(in.re + q), ai = load_v<V>(in.im + q);
        V br = load_v<V>(in.re + q + s), bi = load_v<V>(in.im + q + s);
        store_v(out.re + q, ar + br), store_v(out.im + q, ai + bi);
        store_v(out.re + q + s, ar - br), store_v(out.im + q + s, ai - bi);
    }
}

// Split step on vectors: bins k .. k + lanes - 1 and their mirrors per pass.
// The passes cover bins 1 .. m/2 and their mirrors m/2 .. m - 1; bin m/2,
// written by both, keeps the mirror's value, for every lane count alike.
template <typename V> void split_vector(const work_area& z, const split_twiddles& t, int m, float* x)
{
    constexpr int w = lanes<V>;
    V half = splat_v<V>(0.5f);
    for (int k = 1; k <= m / 2; k += w) {
        V zr = load_v<V>(z.re + k), zi = load_v<V>(z.im + k);
        V yr = reversed(load_v<V>(z.re + m - k - (w - 1))), yi = reversed(load_v<V>(z.im + m - k - (w - 1)));
        V er = half * (zr + yr), ei = half * (zi - yi);
        V orr = half * (zi + yi), oi = -half * (zr - yr);
        cv<V> tw = cmul(load_v<V>(t.cr + k), load_v<V>(t.ci + k), orr, oi);
        V xr = er + tw.r, xi = ei + tw.i;
        V mr = reversed(er - tw.r), mi = reversed(tw.i - ei);
        store_v(x + 2 * k, interleave_low(xr, xi));
        store_v(x + 2 * k + w, interleave_high(xr, xi));
        float* y = x + 2 * (m - k - (w - 1));
        store_v(y, interleave_low(mr, mi));
        store_v(y + w, interleave_high(mr, mi));
    }
}

// n from 32 up, with vectors of V where the strides allow (four lanes
// otherwise).
template <typename V>
inline __attribute__((always_inline)) void fft_large_body(work_area (&work)[2], float* x, int log2_n)
{
    int log2_m = log2_n - 1;
    int m = 1 << log2_m;
    work_area* in = &work[0];
    work_area* out = &work[1];
    stage4_first(x, log2_m, *in);
    int log2_length = log2_m - 2;
    int s = 4;
    for (; log2_length >= 2; log2_length -= 2, s *= 4) {
        if (s % lanes<V> == 0)
            stage4_vector<V>(log2_length, s, *in, *out);
        else
            stage4_vector<v4>(log2_length, s, *in, *out);
        std::swap(in, out);
    }
    if (log2_length == 1) {
        if (s % lanes<V> == 0)
            stage2_vector<V>(s, *in, *out);
        else
            stage2_vector<v4>(s, *in, *out);
        std::swap(in, out);
    }
    float z0r = in->re[0], z0i = in->im[0];
    if (m / 2 % lanes<V> == 0)
        split_vector<V>(*in, split_table(log2_n), m, x);
    else
        split_vector<v4>(*in, split_table(log2_n), m, x);
    x[0] = z0r + z0i;
    x[1] = z0r - z0i;
}

// The same steps compiled twice: with four lanes for every x86-64 processor,
// and with the AVX2 instruction set and eight lanes for the processors that
// have it. Every lane does the same arithmetic in the same order whatever the
// width, so both give the same bits.
__attribute__((flatten)) void fft_large(work_area (&work)[2], float* x, int log2_n)
{
    fft_large_body<v4>(work, x, log2_n);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((flatten, target("avx2"))) void fft_large_avx2(work_area (&work)[2], float* x, int log2_n)
{
    fft_large_body<v8>(work, x, log2_n);
}
#endif

bool supported_length(const float* x, int n)
{
    return x != nullptr && n >= 2 && n <= (1 << max_log2) && (n & (n - 1)) == 0;
}

// The transform in the given work areas, which hold the length.
void transform(fft_work& work, [[maybe_unused]] const cpu_features& cpu, float* x, int n)
{
    work_area area[2];
    work_areas(work, area);
    int log2_n = 0;
    while ((1 << log2_n) < n)
        ++log2_n;
    if (log2_n <= 4)
        fft_small(area, x, log2_n);
#if defined(__x86_64__) && defined(__GNUC__)
    else if (cpu.avx2)
        fft_large_avx2(area, x, log2_n);
#endif
    else
        fft_large(area, x, log2_n);
}

int fft_real_in(fft_work& work, const cpu_features& cpu, float* x, int n)
{
    if (!supported_length(x, n) || !reserve_fft_work(work, n))
        return 1;
    transform(work, cpu, x, n);
    return 0;
}

}  // namespace

bool reserve_fft_work(fft_work& work, int n)
{
    const int complex_length = n / 2 > 1 ? n / 2 : 1;
    if (work.complex_capacity >= complex_length)
        return true;
    std::unique_ptr<float[]> storage(new (std::nothrow) float[work_floats(complex_length)]);
    if (!storage)
        return false;
    work.storage = std::move(storage);
    work.complex_capacity = complex_length;
    return true;
}

int fft_real(const cpu_features& cpu, float* x, int n)
{
    fft_work work;
    return fft_real_in(work, cpu, x, n);
}

int fft_real(fft_work& work, float* x, int n)
{
    return fft_real_in(work, cpu_supported(), x, n);
}
