// The C API's engines: create, messages, run, plot to memory, given samples,
// the version and the reference text.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "handle.h"
#include "lib_internal.h"

int run_vector_of(mirano_engine& m, int argc, const char* const* argv)
{
    message_sink sink(m);
    if (sink.stream() == nullptr)
        return 1;
    return run_engine_with_messages(*m.eng, sink.stream(), argc, argv);
}

std::vector<memory_file> run_in_memory(mirano_engine& m, int argc, const char* const* argv, int& status)
{
    page_state& pg = m.eng->pg;
    pg.memory_files.clear();
    pg.files_in_memory = true;
    struct restore {
        page_state& pg;
        ~restore() { pg.files_in_memory = false; }
    } restored{pg};
    status = run_vector_of(m, argc, argv);
    return std::exchange(pg.memory_files, {});
}

MIRANO_API const char* mirano_version(void)
{
    return MIRANO_VERSION;
}

MIRANO_API mirano_engine* mirano_create(void)
{
    try {
        return new mirano_engine;
    } catch (...) {
        return nullptr;
    }
}

MIRANO_API void mirano_destroy(mirano_engine* eng)
{
    delete eng;
}

MIRANO_API void mirano_set_messages(mirano_engine* eng, mirano_message_fn fn, void* user)
{
    if (eng == nullptr)
        return;
    eng->message_fn = fn;
    eng->message_user = fn != nullptr ? user : nullptr;
}

MIRANO_API int mirano_run(mirano_engine* eng, int argc, const char* const* argv)
{
    if (eng == nullptr || !vector_sound(argc, argv))
        return 1;
    return guarded([&] { return run_vector_of(*eng, argc, argv); });
}

namespace {

// Moves the files into C storage; false when memory ran out (out then holds
// the files moved so far).
bool give_files(std::vector<memory_file>& files, mirano_files& out)
{
    if (files.empty())
        return true;
    out.files = static_cast<mirano_file*>(std::calloc(files.size(), sizeof(mirano_file)));
    if (out.files == nullptr)
        return false;
    for (const memory_file& f : files) {
        mirano_file& c = out.files[out.count];
        c.name = static_cast<char*>(std::malloc(f.name.size() + 1));
        c.data = static_cast<unsigned char*>(std::malloc(f.data.empty() ? 1 : f.data.size()));
        if (c.name == nullptr || c.data == nullptr) {
            std::free(c.name);
            std::free(c.data);
            c = {};
            return false;
        }
        std::memcpy(c.name, f.name.c_str(), f.name.size() + 1);
        if (!f.data.empty())
            std::memcpy(c.data, f.data.data(), f.data.size());
        c.size = f.data.size();
        ++out.count;
    }
    return true;
}

}  // namespace

MIRANO_API int mirano_plot_memory(mirano_engine* eng, int argc, const char* const* argv, mirano_files* out)
{
    if (out != nullptr)
        *out = {};
    if (eng == nullptr || out == nullptr || !vector_sound(argc, argv))
        return 1;
    return guarded([&] {
        int status = 0;
        std::vector<memory_file> files = run_in_memory(*eng, argc, argv, status);
        return give_files(files, *out) ? status : 1;
    });
}

MIRANO_API void mirano_free_files(mirano_files* out)
{
    if (out == nullptr)
        return;
    for (std::size_t i = 0; i < out->count; ++i) {
        std::free(out->files[i].name);
        std::free(out->files[i].data);
    }
    std::free(out->files);
    *out = {};
}

MIRANO_API int mirano_set_samples(mirano_engine* eng, const char* name, const int16_t* samples, size_t count,
                                  double rate)
{
    if (eng == nullptr)
        return 1;
    if (samples == nullptr) {
        eng->eng->run.settings.given = nullptr;
        eng->given.reset();
        return count == 0 ? 0 : 1;
    }
    if (name == nullptr || !std::isfinite(rate) || !(rate > 0.0))
        return 1;
    return guarded([&] {
        auto given = std::make_unique<given_samples>();
        given->name = name;
        given->samples.assign(samples, samples + count);
        given->rate = rate;
        eng->given = std::move(given);
        eng->eng->run.settings.given = eng->given.get();
        return 0;
    });
}

MIRANO_API void mirano_free(void* p)
{
    std::free(p);
}

MIRANO_API const char* mirano_parameter_help(void)
{
    try {
        static const std::string text = reference_help_text();
        return text.c_str();
    } catch (...) {
        return "";
    }
}
