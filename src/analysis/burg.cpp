// Burg's method of linear prediction (the recursion of Childers, "Modern
// Spectrum Analysis", and Press et al.): each stage picks the reflection
// coefficient that minimises the sum of the forward and backward prediction
// errors, then updates both error sequences.
#include <vector>

#include "voice_tracks.h"

bool burg_predictor(const double* x, int n, int m, double* coefficients)
{
    for (int k = 0; k < m; ++k)
        coefficients[k] = 0.0;
    if (n < 2 || m < 1 || m >= n)
        return false;
    std::vector<double> forward(x, x + n - 1), backward(x + 1, x + n);
    std::vector<double> previous(static_cast<std::size_t>(m), 0.0);
    // The sums of each stage are gathered while the errors are updated for it.
    double num = 0.0, den = 0.0;
    for (int j = 0; j < n - 1; ++j) {
        num += forward[j] * backward[j];
        den += forward[j] * forward[j] + backward[j] * backward[j];
    }
    for (int k = 0; k < m; ++k) {
        if (!(den > 0.0))
            return k > 0;
        const double reflection = 2.0 * num / den;
        coefficients[k] = reflection;
        for (int i = 0; i < k; ++i)
            coefficients[i] = previous[i] - reflection * previous[k - 1 - i];
        if (k == m - 1)
            break;
        for (int i = 0; i <= k; ++i)
            previous[i] = coefficients[i];
        const int len = n - 2 - k;
        double* fw = forward.data();
        double* bw = backward.data();
        // Each error from the previous stage's (backward[j + 1] and
        // forward[j + 1] are read before they are overwritten), then the
        // next stage's sums in four running parts, so that no addition waits
        // for the one before.
        for (int j = 0; j < len; ++j) {
            const double f = fw[j] - reflection * bw[j];
            bw[j] = bw[j + 1] - reflection * fw[j + 1];
            fw[j] = f;
        }
        double n0 = 0.0, n1 = 0.0, n2 = 0.0, n3 = 0.0, d0 = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
        int j = 0;
        for (; j + 4 <= len; j += 4) {
            n0 += fw[j] * bw[j];
            n1 += fw[j + 1] * bw[j + 1];
            n2 += fw[j + 2] * bw[j + 2];
            n3 += fw[j + 3] * bw[j + 3];
            d0 += fw[j] * fw[j] + bw[j] * bw[j];
            d1 += fw[j + 1] * fw[j + 1] + bw[j + 1] * bw[j + 1];
            d2 += fw[j + 2] * fw[j + 2] + bw[j + 2] * bw[j + 2];
            d3 += fw[j + 3] * fw[j + 3] + bw[j + 3] * bw[j + 3];
        }
        for (; j < len; ++j) {
            n0 += fw[j] * bw[j];
            d0 += fw[j] * fw[j] + bw[j] * bw[j];
        }
        num = (n0 + n1) + (n2 + n3);
        den = (d0 + d1) + (d2 + d3);
    }
    return true;
}
