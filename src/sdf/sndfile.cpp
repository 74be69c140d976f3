// Recordings in the formats of the codec library (libsndfile): FLAC, Ogg
// Vorbis and Opus, MP3, AIFF and AIFC, CAF, W64 and the rest. Tried after
// every format of our own and before headerless data. The first channel is
// read at 16 bits.
//
// A page reads every sample at least once, so a recording whose first
// channel fits the memory bound is decoded once into memory when it is
// opened: a codec that seeks cheaply (FLAC, PCM in AIFF and the like) in a
// few parts at once, one thread each, the others (Ogg, MP3) from start to
// end. A longer recording is decoded window by window around the block
// asked for when its codec seeks cheaply, and refused otherwise.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"
#include "sndfile_library.h"

using namespace sdf_bytes;

namespace {

// Frames decoded at a time around a block, for codecs that seek.
constexpr int window_frames = 8192;
// Parts decoded at once, and the shortest part worth a thread of its own.
constexpr int most_parts = 4;
constexpr std::int64_t shortest_part = 1 << 19;

// The bytes libsndfile reads: the probe's head and then the file, or the
// file alone. Detection is by content only, never by a file name.
struct byte_source {
    const std::uint8_t* head = nullptr;
    std::size_t head_size = 0;
    std::FILE* file = nullptr;
    std::int64_t size = 0;
    std::int64_t pos = 0;
    std::int64_t file_pos = -1;  // where the stream stands, -1 unknown
};

sf_count_t source_length(void* user)
{
    return static_cast<byte_source*>(user)->size;
}

sf_count_t source_seek(sf_count_t offset, int whence, void* user)
{
    auto* s = static_cast<byte_source*>(user);
    std::int64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    const std::int64_t to = base + offset;
    if (to < 0)
        return -1;
    s->pos = to;
    return to;
}

sf_count_t source_read(void* ptr, sf_count_t count, void* user)
{
    auto* s = static_cast<byte_source*>(user);
    auto* out = static_cast<std::uint8_t*>(ptr);
    sf_count_t done = 0;
    if (count <= 0 || s->pos >= s->size)
        return 0;
    count = std::min<sf_count_t>(count, s->size - s->pos);
    if (s->pos < static_cast<std::int64_t>(s->head_size)) {
        const auto n = std::min<sf_count_t>(count, static_cast<sf_count_t>(s->head_size) - s->pos);
        std::memcpy(out, s->head + s->pos, static_cast<std::size_t>(n));
        done = n;
        s->pos += n;
    }
    if (done < count && s->file) {
        if (s->file_pos != s->pos && !seek_to(s->file, s->pos)) {
            s->file_pos = -1;
            return done;
        }
        const std::size_t k = std::fread(out + done, 1, static_cast<std::size_t>(count - done), s->file);
        s->pos += static_cast<std::int64_t>(k);
        s->file_pos = s->pos;
        done += static_cast<sf_count_t>(k);
    }
    return done;
}

sf_count_t source_write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t source_tell(void* user)
{
    return static_cast<byte_source*>(user)->pos;
}

// The library's operations on a byte_source. sf_open_virtual takes a
// pointer to a table it may keep, so each open passes a table of its own
// that lives as long as the file it opens.
SF_VIRTUAL_IO source_io()
{
    return {
        .get_filelen = source_length,
        .seek = source_seek,
        .read = source_read,
        .write = source_write,
        .tell = source_tell,
    };
}

// Keeps the decoders' notes on garbage off the standard streams while they
// run: the MP3 decoder writes them to standard error itself, and the codec
// library prints some on standard output, where they would land inside a
// page written there (the page has a descriptor of its own).
//
// The standard descriptors are the process's, so the engines that decode at
// the same time share one silence: the first to begin redirects them, the
// last to end puts them back (each saving and restoring on its own would let
// a later one save the silence and restore it for good).
class quiet_library_output {
  public:
    quiet_library_output()
    {
        shared& s = silence();
        const std::lock_guard<std::mutex> hold(s.lock);
        if (s.users++ > 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        std::FILE* null = std::fopen("/dev/null", "w");
        for (int i = 0; i < 2; ++i) {
            s.saved[i] = ::dup(streams[i]);
            if (s.saved[i] >= 0 && null != nullptr)
                ::dup2(::fileno(null), streams[i]);
        }
        if (null != nullptr)
            std::fclose(null);
    }
    ~quiet_library_output()
    {
        shared& s = silence();
        const std::lock_guard<std::mutex> hold(s.lock);
        if (--s.users > 0)
            return;
        // What the decoders left in the streams' buffers goes to /dev/null.
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            if (s.saved[i] < 0)
                continue;
            ::dup2(s.saved[i], streams[i]);
            ::close(s.saved[i]);
            s.saved[i] = -1;
        }
    }
    quiet_library_output(const quiet_library_output&) = delete;
    quiet_library_output& operator=(const quiet_library_output&) = delete;

  private:
    static constexpr int streams[2] = {STDOUT_FILENO, STDERR_FILENO};
    struct shared {
        std::mutex lock;
        int users = 0;            // decodes under way
        int saved[2] = {-1, -1};  // the descriptors before the first began
    };
    static shared& silence()
    {
        static shared s;
        return s;
    }
};

// A file the library opened: something to read, with a rate and a channel.
// Sound Designer II is refused: the library finds it through a resource fork
// in another file, and with no file name it looks for that in the current
// directory ("._", ".AppleDouble/"), which has nothing to do with the file.
bool usable(SNDFILE* sf, const SF_INFO& info)
{
    return sf && info.channels >= 1 && info.samplerate > 0 && info.frames > 0 &&
           (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_SD2;
}

// Codecs that decode from a seek point only at a high cost.
bool seeks_cheaply(const SF_INFO& info)
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    if (!info.seekable || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG)
        return false;
    return sub != SF_FORMAT_VORBIS && sub != SF_FORMAT_OPUS && sub != SF_FORMAT_MPEG_LAYER_I &&
           sub != SF_FORMAT_MPEG_LAYER_II && sub != SF_FORMAT_MPEG_LAYER_III;
}

// Codecs whose samples are floating point, full scale at 1.0: the library's
// own conversion to 16 bits rounds them to -1, 0 and 1 (float and double
// data) or wraps values past full scale round (Vorbis, Opus), so they are
// read as floats and converted here.
bool float_samples(const SF_INFO& info)
{
    const int sub = info.format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE || sub == SF_FORMAT_VORBIS ||
           sub == SF_FORMAT_OPUS;
}

// A float sample as a working value: scaled by 32767 and rounded as the
// library rounds its own 16-bit values, clipped at full scale (NaN gives 0).
std::int16_t float_to_working(float f)
{
    const float x = f * 32767.0f;
    if (!(x > -32768.0f))
        return x != x ? 0 : -32768;
    if (x >= 32767.0f)
        return 32767;
    return static_cast<std::int16_t>(std::lrintf(x));
}

}  // namespace

// The open library file and what has been decoded of its first channel.
struct sdf_decoder {
    stdio_handle file;
    byte_source source;
    SF_VIRTUAL_IO io = source_io();  // the library's operations on source
    SNDFILE* sf = nullptr;
    SF_INFO info = {};
    std::int64_t frames = 0;                // frames that can be read
    bool in_memory = false;                 // samples holds every frame
    std::vector<std::int16_t> samples;      // first channel: all of it, or the window
    std::int64_t window_first = -1;         // frame of samples[0] when windowed
    std::int64_t position = -1;             // the library's read position, -1 unknown
    std::vector<std::int16_t> interleaved;  // scratch of whole frames
    std::vector<float> interleaved_float;   // the same for float samples

    ~sdf_decoder()
    {
        if (sf)
            sndfile_library().sf_close(sf);
    }

    // Opens the library on the source from its start; false when it fails.
    bool open()
    {
        if (sf)
            sndfile_library().sf_close(sf);
        source.pos = 0;
        source.file_pos = -1;
        info = {};
        sf = sndfile_library().sf_open_virtual(&io, SFM_READ, &info, &source);
        position = 0;
        if (!usable(sf, info))
            return false;
        // Conversions to 16 bits left to the library clip beyond full
        // scale instead of wrapping round.
        sndfile_library().sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }

    // True when frame i can be decoded; leaves the position after it. A
    // decoder that failed to seek may refuse every later seek, so it is
    // opened afresh then.
    bool readable(std::int64_t i)
    {
        std::int16_t one[1];
        position = -1;
        if (sndfile_library().sf_seek(sf, i, SEEK_SET) == i) {
            position = i;
            if (read_frames(one, 1) == 1)
                return true;
        }
        open();
        return false;
    }

    // Sets frames to the frames the file holds, at most claimed: a header
    // may claim more than the file has, and the recording is never longer
    // than its file. False when not even the first frame can be read.
    bool find_end(std::int64_t claimed)
    {
        if (claimed <= 0 || !readable(0))
            return false;
        std::int64_t good = 0, bad = claimed;  // frame good reads, frame bad does not
        if (readable(claimed - 1)) {
            frames = claimed;
            return true;
        }
        while (bad - good > 1) {
            const std::int64_t mid = good + (bad - good) / 2;
            if (readable(mid))
                good = mid;
            else
                bad = mid;
        }
        frames = good + 1;
        // Some codecs (PAF, SDS) cannot seek into their last, partly filled
        // block, although reading on into it works: read on from there.
        if (sndfile_library().sf_seek(sf, good, SEEK_SET) != good) {
            open();
            return true;
        }
        position = good;
        std::int16_t scratch[4096];
        std::int64_t at = good;
        while (at < claimed) {
            const std::int64_t want = std::min<std::int64_t>(claimed - at, std::size(scratch));
            const std::int64_t got = read_frames(scratch, want);
            at += got;
            if (got < want)
                break;
        }
        frames = std::max(frames, at);
        return true;
    }

    // Decodes every frame into samples, up to the bound; false when nothing
    // can be kept, with too_long set when the bound is the reason.
    bool decode_all(std::int64_t bound, bool& too_long)
    {
        constexpr std::int64_t chunk = 65536;
        std::int64_t done = 0;
        // Room for what the header claims (only touched as it fills).
        try {
            samples.reserve(
                static_cast<std::size_t>(std::clamp<std::int64_t>(info.frames, 0, bound) + chunk));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (;;) {
            // One frame past the bound shows that the recording is longer.
            const std::int64_t want = std::min<std::int64_t>(chunk, bound + 1 - done);
            try {
                samples.resize(static_cast<std::size_t>(done + want));
            } catch (const std::bad_alloc&) {
                return false;
            }
            const std::int64_t got = read_frames(samples.data() + done, want);
            done += got;
            if (done > bound) {
                too_long = true;
                return false;
            }
            if (got < want)
                break;
        }
        samples.resize(static_cast<std::size_t>(done));
        frames = done;
        in_memory = true;
        return done > 0;
    }

    // Decodes count frames from frame first on into out; true when all of
    // them could be read.
    bool decode_part(std::int64_t first, std::int64_t count, std::int16_t* out)
    {
        if (sndfile_library().sf_seek(sf, first, SEEK_SET) != first)
            return false;
        position = first;
        return read_frames(out, count) == count;
    }

    // Decodes the frames (counted by find_end) into samples, in parts that
    // decoders of their own read at the same time; false when they cannot
    // be held or read.
    bool decode_seekable(const char* path)
    {
        try {
            samples.resize(static_cast<std::size_t>(frames));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int parts = static_cast<int>(
            std::clamp<std::int64_t>(std::min<std::int64_t>(frames / shortest_part, cores), 1, most_parts));
        const std::int64_t step = (frames + parts - 1) / parts;
        std::vector<char> ok(static_cast<std::size_t>(parts), 0);
        std::vector<std::thread> workers;
        for (int p = 1; p < parts; ++p) {
            const std::int64_t first = p * step;
            const std::int64_t count = std::min(step, frames - first);
            auto work = [this, path, first, count, &ok, p] {
                ok[static_cast<std::size_t>(p)] =
                    decode_other_part(path, first, count, samples.data() + first);
            };
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                work();  // no thread to be had: this one decodes the part
            }
        }
        ok[0] = decode_part(0, std::min(step, frames), samples.data());
        for (std::thread& t : workers)
            t.join();
        in_memory = true;
        if (std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; }))
            return true;
        // A part that failed: the whole file once more, by this decoder.
        return decode_part(0, frames, samples.data());
    }

    static bool decode_other_part(const char* path, std::int64_t first, std::int64_t count,
                                  std::int16_t* out);

    // Reads up to count frames at the current position, keeping channel 0
    // at out; returns the frames read.
    std::int64_t read_frames(std::int16_t* out, std::int64_t count)
    {
        const int ch = info.channels;
        const bool floats = float_samples(info);
        std::int64_t done = 0;
        while (done < count) {
            const std::int64_t want = std::min<std::int64_t>(count - done, 4096);
            sf_count_t got;
            if (floats) {
                interleaved_float.resize(static_cast<std::size_t>(want * ch));
                got = sndfile_library().sf_readf_float(sf, interleaved_float.data(), want);
                for (sf_count_t i = 0; i < got; ++i)
                    out[done + i] = float_to_working(interleaved_float[static_cast<std::size_t>(i * ch)]);
            } else {
                interleaved.resize(static_cast<std::size_t>(want * ch));
                got = sndfile_library().sf_readf_short(sf, interleaved.data(), want);
                for (sf_count_t i = 0; i < got; ++i)
                    out[done + i] = interleaved[static_cast<std::size_t>(i * ch)];
            }
            if (got <= 0)
                break;
            done += got;
            if (got < want)
                break;
        }
        position = position < 0 ? -1 : position + done;
        return done;
    }
};

void decoder_closer::operator()(sdf_decoder* d) const
{
    delete d;
}

bool sdf_decoder::decode_other_part(const char* path, std::int64_t first, std::int64_t count,
                                    std::int16_t* out)
{
    sdf_decoder d;
    d.file.reset(std::fopen(path, "rb"));
    if (!d.file)
        return false;
    d.source.file = d.file.get();
    d.source.size = file_size(d.file.get());
    return d.source.size >= 0 && d.open() && d.decode_part(first, count, out);
}

int decode_block(sdf_decoder& d, int n, std::int16_t* out, int length)
{
    const std::int64_t first = static_cast<std::int64_t>(n) * length;
    if (first >= d.frames)
        return 0;
    if (!d.in_memory) {
        const std::int64_t have = static_cast<std::int64_t>(d.samples.size());
        if (d.window_first < 0 || first < d.window_first || first + length > d.window_first + have) {
            // A new window that starts at the block, or continues the last
            // one when reading on, so that sequential reading never seeks.
            const quiet_library_output quiet;
            const std::int64_t start = first;
            if (d.position != start) {
                if (sndfile_library().sf_seek(d.sf, start, SEEK_SET) != start) {
                    // Start afresh for the next block: a failed seek may
                    // leave the decoder refusing every later one.
                    d.open();
                    d.window_first = -1;
                    return 0;
                }
                d.position = start;
            }
            d.samples.resize(window_frames);
            const std::int64_t got =
                d.read_frames(d.samples.data(), std::min<std::int64_t>(window_frames, d.frames - start));
            d.samples.resize(static_cast<std::size_t>(got));
            d.window_first = got > 0 ? start : -1;
            if (got <= 0)
                return 0;
        }
    }
    const std::int64_t base = d.in_memory ? 0 : d.window_first;
    const std::int64_t at = first - base;
    const std::int64_t avail = static_cast<std::int64_t>(d.samples.size()) - at;
    if (at < 0 || avail <= 0)
        return 0;
    const int k = static_cast<int>(std::min<std::int64_t>(avail, length));
    std::memcpy(out, d.samples.data() + at, static_cast<std::size_t>(k) * sizeof(std::int16_t));
    return k;
}

int sndfile_probe(const probe_input& in)
{
    if (!sndfile_library().why_not.empty())
        return -1;
    byte_source src;
    src.head = in.head;
    src.head_size = in.size;
    src.file = in.file;
    src.size = in.file_size;
    SF_INFO info = {};
    SF_VIRTUAL_IO io = source_io();
    SNDFILE* sf;
    {
        quiet_library_output quiet;
        sf = sndfile_library().sf_open_virtual(&io, SFM_READ, &info, &src);
    }
    const bool ok = usable(sf, info);
    if (sf)
        sndfile_library().sf_close(sf);
    return ok ? kind_sndfile : -1;
}

open_result read_sndfile(recording& rec)
{
    if (const std::string& why = sndfile_library().why_not; !why.empty())
        return refuse_recording(rec, why.c_str());
    auto d = std::unique_ptr<sdf_decoder>(new (std::nothrow) sdf_decoder);
    if (!d)
        return open_silent_failure();
    d->file.reset(std::fopen(rec.path.c_str(), "rb"));
    if (!d->file)
        return open_silent_failure();
    d->source.file = d->file.get();
    d->source.size = file_size(d->file.get());
    if (d->source.size < 0)
        return open_silent_failure();
    bool ok = false, too_long = false;
    {
        quiet_library_output quiet;
        if (!d->open()) {
            ok = false;
        } else if (!seeks_cheaply(d->info)) {
            ok = d->decode_all(rec.memory_bound, too_long);
        } else {
            ok = d->find_end(std::min<std::int64_t>(d->info.frames, INT_MAX));
            // Within the bound: all of it now. Beyond: window by window.
            if (ok && d->frames <= rec.memory_bound)
                ok = d->decode_seekable(rec.path.c_str());
        }
    }
    if (too_long) {
        // A codec that seeks cheaply is read block by block at any length.
        char why[160];
        std::snprintf(why, sizeof why,
                      "more than %lld samples to decode into memory; convert it to FLAC or WAV to plot it",
                      static_cast<long long>(rec.memory_bound));
        return refuse_recording(rec, why);
    }
    if (!ok)
        return open_silent_failure();
    recording& s = rec;
    s.sample_type = sample_int16;
    s.channels = 1;
    s.recorded_channels = d->info.channels;
    s.byte_swap = 0;
    s.float_scale = 1.0;
    s.clip_values = 0;
    s.data_offset = 0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_block_geometry(rec);
    s.sample_count = static_cast<int>(d->frames);
    s.sample_rate = choose_sample_rate(rec, d->info.samplerate);
    s.cached_block = -1;
    s.decoder.reset(d.release());
    return open_done();
}
