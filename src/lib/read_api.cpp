// mirano_read: a recording read as a run reads it.
#include <cstdlib>
#include <string>
#include <vector>

#include "lib_internal.h"

namespace {

// Opens path as the run's recording after the options; the run's status
// (2 after its messages when it cannot be read).
int open_recording_of(engine& eng, const char* path, int argc, const char* const* argv)
{
    std::vector<const char*> vector{"mirano"};
    vector.insert(vector.end(), argv, argv + argc);
    if (!parse_arguments(eng, static_cast<int>(vector.size()), vector.data()))
        return engine_exit_status(eng.run);
    recording& rec = eng.rec;
    rec.path = path;
    if (given_for(eng.run, rec.path) == nullptr) {
        if (const char* why = unreadable_input(path)) {
            report(eng, engine_fail_with(engine_failure::file_unreadable, path, why));
            return engine_exit_status(eng.run);
        }
    }
    guess_file_type(eng.run, path, 1, rec.kind);
    const open_result opening = open_sdf(rec);
    if (!opening) {
        if (opening.failure && opening.says_all) {
            report(eng, opening.failure);
        } else {
            failure own = engine_fail_with(engine_failure::no_file, path);
            if (opening.failure)
                own.message.insert(0, opening.failure->message);
            report(eng, own);
        }
        return engine_exit_status(eng.run);
    }
    note_channel_read(rec);
    return 0;
}

}  // namespace

MIRANO_API int mirano_read(mirano_engine* eng, const char* path, int argc, const char* const* argv,
                           int16_t** samples, size_t* count, double* rate)
{
    if (samples != nullptr)
        *samples = nullptr;
    if (count != nullptr)
        *count = 0;
    if (rate != nullptr)
        *rate = 0;
    if (eng == nullptr || path == nullptr || samples == nullptr || count == nullptr || rate == nullptr ||
        argc < 0 || (argc > 0 && !vector_sound(argc, argv)))
        return 1;
    return guarded([&] {
        engine& e = *eng->eng;
        message_sink sink(*eng);
        if (sink.stream() == nullptr)
            return 1;
        e.run.settings.message_stream = sink.stream();
        engine_reset(e);
        int status = open_recording_of(e, path, argc, argv);
        if (status == 0) {
            const int n = e.rec.sample_count > 0 ? e.rec.sample_count : 0;
            int16_t* out = n > 0 ? static_cast<int16_t*>(std::malloc(sizeof(int16_t) * n)) : nullptr;
            if (n > 0 && out == nullptr) {
                status = 1;
            } else {
                for (int i = 0; i < n; ++i)
                    out[i] = static_cast<int16_t>(read_sample(e.rec, i));
                *samples = out;
                *count = static_cast<size_t>(n);
                *rate = e.rec.sample_rate;
            }
        }
        close_sdf(e.rec);
        std::fflush(sink.stream());
        e.run.settings.message_stream = stderr;
        return status;
    });
}
