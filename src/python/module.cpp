// _mirano: the thin layer between Python and libmirano's C API. Each call
// makes an engine of its own, runs it with the GIL released and gathers the
// engine's messages in a string; the Python package above it turns argument
// vectors, messages and statuses into the module's interface.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "mirano.h"

namespace py = pybind11;

namespace {

struct engine_deleter {
    void operator()(mirano_engine* eng) const { mirano_destroy(eng); }
};
using engine_ptr = std::unique_ptr<mirano_engine, engine_deleter>;

void keep_message(void* user, const char* text, size_t length)
{
    static_cast<std::string*>(user)->append(text, length);
}

// An engine whose messages go into *messages (none reach standard error).
engine_ptr new_engine(std::string* messages)
{
    engine_ptr eng(mirano_create());
    if (!eng)
        throw std::bad_alloc();
    mirano_set_messages(eng.get(), keep_message, messages);
    return eng;
}

// The argument vector as the C API takes it; the strings stay owned by words.
std::vector<const char*> argument_pointers(const std::vector<std::string>& words)
{
    std::vector<const char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    return argv;
}

// Samples the caller gives instead of a file: the name the run reads them
// under, 16-bit samples (copied here while the GIL is held) and their rate.
struct given_samples {
    std::string name;
    std::vector<int16_t> samples;
    double rate = 0;
};

given_samples take_samples(const py::object& source)
{
    given_samples given;
    if (source.is_none())
        return given;
    using samples_array = py::array_t<int16_t, py::array::c_style | py::array::forcecast>;
    auto [name, array, rate] = source.cast<std::tuple<std::string, samples_array, double>>();
    if (array.ndim() != 1)
        throw py::value_error("the samples must be a one-dimensional array");
    given.name = name;
    given.samples.resize(static_cast<size_t>(array.shape(0)));
    if (!given.samples.empty())
        std::memcpy(given.samples.data(), array.data(), given.samples.size() * sizeof(int16_t));
    given.rate = rate;
    return given;
}

// Hands the samples to the engine; false when memory ran out.
bool give_samples(mirano_engine* eng, const given_samples& given)
{
    if (given.name.empty())
        return true;
    return mirano_set_samples(eng, given.name.c_str(), given.samples.data(), given.samples.size(),
                              given.rate) == 0;
}

// Runs call(engine, argc, argv) on a fresh engine with the GIL released,
// the source's samples given to it and its messages kept in messages.
template <typename Call>
int run_unlocked(const std::vector<std::string>& words, const py::object& source, std::string& messages,
                 Call call)
{
    given_samples given = take_samples(source);
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        engine_ptr eng = new_engine(&messages);
        std::vector<const char*> argv = argument_pointers(words);
        status = give_samples(eng.get(), given) ? call(eng.get(), static_cast<int>(words.size()), argv.data())
                                                : -1;
    }
    if (status < 0)
        throw std::bad_alloc();
    return status;
}

struct files_owner {
    mirano_files files{};
    ~files_owner() { mirano_free_files(&files); }
};

// Runs words as the console program would, every file kept in memory:
// (status, messages, [(name, bytes), ...]).
py::tuple run_memory(const std::vector<std::string>& words, const py::object& source)
{
    std::string messages;
    files_owner out;
    const int status =
        run_unlocked(words, source, messages, [&](mirano_engine* eng, int argc, const char* const* argv) {
            return mirano_plot_memory(eng, argc, argv, &out.files);
        });
    py::list files;
    for (size_t i = 0; i < out.files.count; ++i) {
        const mirano_file& f = out.files.files[i];
        files.append(
            py::make_tuple(py::str(f.name), py::bytes(reinterpret_cast<const char*>(f.data), f.size)));
    }
    return py::make_tuple(status, py::str(messages), files);
}

struct levels_owner {
    mirano_levels levels{};
    ~levels_owner() { mirano_free_levels(&levels); }
};

// The first spectrogram's numbers of the run of words:
// (status, messages, times, frequencies, levels[frames, bins]).
py::tuple spectrogram_numbers(const std::vector<std::string>& words, const py::object& source)
{
    std::string messages;
    levels_owner out;
    const int status =
        run_unlocked(words, source, messages, [&](mirano_engine* eng, int argc, const char* const* argv) {
            return mirano_spectrogram(eng, argc, argv, &out.levels);
        });
    const mirano_levels& l = out.levels;
    py::array_t<double> times(static_cast<py::ssize_t>(l.frames));
    py::array_t<double> frequencies(static_cast<py::ssize_t>(l.bins));
    py::array_t<float> levels({static_cast<py::ssize_t>(l.frames), static_cast<py::ssize_t>(l.bins)});
    if (l.frames > 0)
        std::memcpy(times.mutable_data(), l.times, l.frames * sizeof(double));
    if (l.bins > 0)
        std::memcpy(frequencies.mutable_data(), l.frequencies, l.bins * sizeof(double));
    if (l.frames > 0 && l.bins > 0)
        std::memcpy(levels.mutable_data(), l.levels, l.frames * l.bins * sizeof(float));
    return py::make_tuple(status, py::str(messages), times, frequencies, levels);
}

// A recording as a run reads it: (status, messages, int16 samples, rate).
py::tuple read_recording(const std::string& path, const std::vector<std::string>& words)
{
    std::string messages;
    int16_t* samples = nullptr;
    size_t count = 0;
    double rate = 0;
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        engine_ptr eng = new_engine(&messages);
        std::vector<const char*> argv = argument_pointers(words);
        status = mirano_read(eng.get(), path.c_str(), static_cast<int>(words.size()), argv.data(), &samples,
                             &count, &rate);
    }
    std::unique_ptr<int16_t, decltype(&mirano_free)> owner(samples, mirano_free);
    py::array_t<int16_t> array(static_cast<py::ssize_t>(status == 0 ? count : 0));
    if (status == 0 && count > 0)
        std::memcpy(array.mutable_data(), samples, count * sizeof(int16_t));
    return py::make_tuple(status, py::str(messages), array, rate);
}

}  // namespace

PYBIND11_MODULE(_mirano, m)
{
    m.doc() = "libmirano's C API for the mirano package; use the package, not this module.";
    m.def("version", [] { return std::string(mirano_version()); });
    m.def("parameter_help", [] { return std::string(mirano_parameter_help()); });
    m.def("run_memory", &run_memory, py::arg("words"), py::arg("samples") = py::none());
    m.def("spectrogram", &spectrogram_numbers, py::arg("words"), py::arg("samples") = py::none());
    m.def("read", &read_recording, py::arg("path"), py::arg("words"));
}
