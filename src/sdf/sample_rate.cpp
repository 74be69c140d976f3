// The sample-rate rule and the prompt that asks for a rate.
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base.h"
#include "sdf.h"

namespace {

// A rate that can stand as a float sample rate.
bool usable(double r)
{
    return std::isfinite(r) && r > 0.0 && r <= FLT_MAX;
}

}  // namespace

float ask_sample_rate(recording& rec)
{
    std::FILE* const messages = rec.run->settings.message_stream;
    std::fputs("samples/second: ", messages);
    std::fflush(messages);
    std::FILE* const sample_rate_input = rec.sample_rate_input;
    if (!sample_rate_input)
        return 0.0f;
    char line[80];
    if (!std::fgets(line, sizeof line, sample_rate_input))
        return 0.0f;
    // Drop the rest of a line longer than 79 characters.
    bool whole = false;
    for (char* p = line; *p; ++p)
        whole = whole || *p == '\n';
    if (!whole)
        for (int c = std::fgetc(sample_rate_input); c != EOF && c != '\n';)
            c = std::fgetc(sample_rate_input);
    const double v = std::strtod(line, nullptr);
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return 0.0f;
    return static_cast<float>(v);
}

float choose_sample_rate(recording& rec, double header_rate)
{
    const float rate = rec.run->params.fpar[fp::rate];
    if (rate > 0.0f)
        return rate;
    if (usable(header_rate))
        return static_cast<float>(header_rate);
    return ask_sample_rate(rec);
}
