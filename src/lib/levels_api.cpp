// mirano_spectrogram: the numbers of the first spectrogram panel of a run.
#include <cstdlib>
#include <cstring>

#include "lib_internal.h"

namespace {

template <typename T> T* copy_out(const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* out = static_cast<T*>(std::malloc(values.size() * sizeof(T)));
    if (out != nullptr)
        std::memcpy(out, values.data(), values.size() * sizeof(T));
    return out;
}

// Fills out from the capture; false when memory ran out.
bool give_levels(const engine& eng, const level_capture& capture, mirano_levels& out)
{
    out.frames = capture.times.size();
    out.bins = capture.frequencies.size();
    out.times = copy_out(capture.times);
    out.frequencies = copy_out(capture.frequencies);
    out.levels = copy_out(capture.levels);
    const int window = eng.run.params.bpar[bp::window];
    out.window_width = capture.window_width;
    out.fft_width = capture.fft_width;
    out.window = window == 1 || window == 2 ? window : 0;
    out.frame_step = capture.frame_step;
    out.rate = capture.rate;
    out.reference = capture.reference;
    return out.times != nullptr && (out.bins == 0 || out.frequencies != nullptr) &&
           (capture.levels.empty() || out.levels != nullptr);
}

}  // namespace

MIRANO_API int mirano_spectrogram(mirano_engine* eng, int argc, const char* const* argv, mirano_levels* out)
{
    if (out != nullptr)
        *out = {};
    if (eng == nullptr || out == nullptr || !vector_sound(argc, argv))
        return 1;
    return guarded([&] {
        engine& e = *eng->eng;
        level_capture capture;
        e.sp.capture = &capture;
        struct restore {
            engine& e;
            ~restore() { e.sp.capture = nullptr; }
        } restored{e};
        int status = 0;
        run_in_memory(*eng, argc, argv, status);
        if (capture.times.empty()) {
            if (status != 0)
                return status;
            message_sink sink(*eng);
            sink.say("no spectrogram: the run drew no spectrogram panel\n");
            return 2;
        }
        if (!give_levels(e, capture, *out)) {
            mirano_free_levels(out);
            return 1;
        }
        return status;
    });
}

MIRANO_API void mirano_free_levels(mirano_levels* out)
{
    if (out == nullptr)
        return;
    std::free(out->times);
    std::free(out->frequencies);
    std::free(out->levels);
    *out = {};
}
