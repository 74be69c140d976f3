// Fuzzes the parameter-file interpreter: substitution, line classification,
// assignments and the annotation it draws, on every device kind in turn, so
// that random drawings reach the raster page engine and every driver. File
// commands are taken out first, so that every input stays a parameter file
// and no plot job of arbitrary size runs.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine.h"
#include "plot.h"
#include "sdf.h"

namespace {

bool is_file_command(const std::string& line)
{
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.size() - at < 4)
        return false;
    std::string word = line.substr(at, 4);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "file" || word == "sdfi" || word == "ilsf" || word == "tsdf";
}

// The -P name of a kind for this input: the input's size picks among the
// kind's names, so that every variant is reached.
std::string device_option(int kind, std::size_t size)
{
    const char* names[printer_table_size];
    int count = 0;
    for (const printer_entry& row : printer_table)
        if (row.kind == kind)
            names[count++] = row.name;
    return std::string("-P") + names[size % static_cast<std::size_t>(count)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/mirano-fuzz-" + std::to_string(getpid()) + ".mrp";
    std::string text(reinterpret_cast<const char*>(data), size), kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!is_file_command(line))
            kept += line + '\n';
        start = end + 1;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(kept.data(), 1, kept.size(), f);
        std::fclose(f);
    }
    static std::FILE* quiet = std::fopen("/dev/null", "w");
    std::FILE* saved = stderr;
    stderr = quiet;
    for (int kind = 0; kind < device_kind_count; ++kind) {
        // -nh reads the file as parameters whatever its bytes.
        const std::string device = device_option(kind, size);
        const char* argv[] = {"mirano", "-q", "-nh", device.c_str(), "-o", "/dev/null", path.c_str(), "word1"};
        sample_rate_input = nullptr;
        run_engine(8, argv);
        run_settings.no_header = 0;
    }
    stderr = saved;
    return 0;
}
