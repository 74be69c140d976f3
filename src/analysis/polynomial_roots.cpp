// Formants from the roots of a prediction polynomial. The roots are found all
// at once by the Aberth-Ehrlich iteration, which converges from points on a
// circle for the low orders of speech analysis, then polished by Newton steps.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "voice_tracks.h"

namespace {

using cplx = std::complex<double>;

// a / b without the library's care for infinities and NaNs, which the
// iteration does not need and which costs it a third of its time: a times
// b's conjugate, over b's squared magnitude.
cplx quotient(cplx a, cplx b)
{
    const double n = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / n, (a.imag() * b.real() - a.real() * b.imag()) / n};
}

// 1 / b, as quotient(1, b) works it out.
cplx reciprocal(cplx b)
{
    const double n = b.real() * b.real() + b.imag() * b.imag();
    return {b.real() / n, -b.imag() / n};
}

// p(z) and p'(z) of the monic polynomial z^m + c[0] z^(m-1) + ... + c[m-1].
void evaluate(const std::vector<double>& c, cplx z, cplx& p, cplx& dp)
{
    p = 1.0;
    dp = 0.0;
    for (double ck : c) {
        dp = dp * z + p;
        p = p * z + ck;
    }
}

std::vector<cplx> roots_of(const std::vector<double>& c)
{
    const int m = static_cast<int>(c.size());
    std::vector<cplx> z(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k)
        z[k] = std::polar(0.9, 2.0 * std::numbers::pi * (k + 0.25) / m + 0.4);
    // A root stays put once its step is below 1e-11 (the Newton steps after
    // the iteration take it to full precision); the iteration ends when all do.
    std::vector<char> settled(static_cast<std::size_t>(m), 0);
    for (int iteration = 0; iteration < 200; ++iteration) {
        bool moving = false;
        for (int k = 0; k < m; ++k) {
            if (settled[k])
                continue;
            cplx p, dp;
            evaluate(c, z[k], p, dp);
            if (p == 0.0) {
                settled[k] = true;
                continue;
            }
            const cplx ratio = quotient(p, dp);
            cplx repulsion = 0.0;
            for (int j = 0; j < m; ++j)
                if (j != k && z[j] != z[k])
                    repulsion += reciprocal(z[k] - z[j]);
            const cplx step = quotient(ratio, 1.0 - ratio * repulsion);
            if (std::isfinite(step.real()) && std::isfinite(step.imag()))
                z[k] -= step;
            if (std::norm(step) < 1e-22)
                settled[k] = true;
            else
                moving = true;
        }
        if (!moving)
            break;
    }
    for (auto& r : z) {
        for (int i = 0; i < 3; ++i) {
            cplx p, dp;
            evaluate(c, r, p, dp);
            if (std::norm(dp) > 0.0)
                r -= quotient(p, dp);
        }
    }
    return z;
}

}  // namespace

int predictor_formants(const double* coefficients, int m, double rate, double low, double high,
                       formant_value* out, int capacity)
{
    // x[i] = sum a_k x[i-1-k] has the polynomial z^m - a_0 z^(m-1) - ... - a_(m-1).
    std::vector<double> c(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k)
        c[k] = -coefficients[k];
    std::vector<formant_value> found;
    for (cplx r : roots_of(c)) {
        if (!(r.imag() > 0.0) || !std::isfinite(r.real()))
            continue;
        if (std::abs(r) > 1.0)
            r = 1.0 / std::conj(r);
        const double f = std::arg(r) * rate / (2.0 * std::numbers::pi);
        const double b = -std::log(std::abs(r)) * rate / std::numbers::pi;
        if (f >= low && f <= high)
            found.push_back({f, b});
    }
    std::sort(found.begin(), found.end(),
              [](const formant_value& a, const formant_value& b) { return a.frequency < b.frequency; });
    const int n = std::min(capacity, static_cast<int>(found.size()));
    std::copy_n(found.begin(), n, out);
    return n;
}
