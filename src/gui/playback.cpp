// Playback fed by our own readers, so that every format sounds.
#include "playback.h"

#include <algorithm>
#include <vector>

#include "convert.h"
#include "readout.h"
#include "sdf.h"
#include "sound_out.h"

namespace {

constexpr int block_frames = 2048;
constexpr double lowest_rate = 1000;
constexpr double highest_rate = 384000;

}  // namespace

int playback_value(int v, int sample_type)
{
    switch (sample_type) {
    case sample_int8: return std::clamp(v, -128, 127) * 256;
    case sample_uint8: return (std::clamp(v, 0, 255) - 128) * 256;
    default: return std::clamp(v, -32768, 32767);
    }
}

bool play_recording(readout_state& ro, const std::string& path, playback_pump pump)
{
    if (path.empty() || !open_readout_file(ro, path) || ro.rec.read_sample == nullptr)
        return false;
    const double rate = ro.rec.sample_rate;
    if (!(rate >= lowest_rate && rate <= highest_rate))
        return false;
    sound_out_handle out = open_sound_out(round_to_int(rate));
    if (!out)
        return false;

    std::vector<std::int16_t> block(block_frames);
    const int total = ro.rec.sample_count;
    for (int first = 0; first < total; first += block_frames) {
        const int n = std::min(block_frames, total - first);
        // The file stays the read-outs' one while the window repaints.
        const int type = ro.rec.sample_type;
        for (int i = 0; i < n; ++i)
            block[i] = static_cast<std::int16_t>(playback_value(read_sample(ro.rec, first + i), type));
        if (!write_sound(*out, block.data(), n))
            return false;
        if (pump)
            pump();
    }
    drain_sound(*out);
    return true;
}
