// Autocorrelation and the Levinson-Durbin recursion.
#include <cmath>

#include "analysis.h"

namespace {

bool usable_error(float err)
{
    return err > 0.0f && std::isfinite(err);
}

}  // namespace

int levinson_durbin(int n, const float* x, int p, float* a, float* err, float* k, float* r)
{
    a[0] = 1.0f;
    for (int i = 0; i <= p; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < n - i; ++j)
            sum += x[i + j] * x[j];
        r[i] = sum;
    }
    if (!(r[0] > 0.0f) || !std::isfinite(r[0]))
        return 1;
    if (p < 1) {
        *err = r[0];
        return 0;
    }
    k[0] = -r[1] / r[0];
    a[1] = k[0];
    float e = r[0] + r[1] * k[0];
    for (int i = 2; i <= p; ++i) {
        float s = 0.0f;
        for (int j = 0; j < i; ++j)
            s += r[i - j] * a[j];
        float ki = -s / e;
        k[i - 1] = ki;
        for (int m = 1; m <= i / 2; ++m) {
            float u = a[m], v = a[i - m];
            a[i - m] = v + ki * u;
            a[m] = u + ki * v;
        }
        a[i] = ki;
        e = e + s * ki;
        if (!usable_error(e)) {
            *err = e;
            return 1;
        }
    }
    *err = e;
    return usable_error(e) ? 0 : 1;
}
