// Where a run's page goes when no -o names a file.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "device_list.h"
#include "engine.h"
#include "screen.h"

namespace {

// NAME.png in the current directory for word 0, its directory dropped and
// its extension replaced.
std::string default_png_name(const std::string& word0)
{
    const std::size_t slash = word0.rfind('/');
    std::string name = slash == std::string::npos ? word0 : word0.substr(slash + 1);
    if (name.empty())
        name = "mirano";
    replace_extension(name, ".png");
    return name;
}

const char* device_name(int kind)
{
    switch (kind) {
    case device_laserjet: return "LaserJet";
    case device_impress: return "impress";
    case device_pdf: return "PDF";
    case device_svg: return "SVG";
    default: return "PostScript";
    }
}

bool refuse(run_state& run, const char* format, const char* name)
{
    std::fprintf(run.settings.message_stream, format, name);
    engine_fail(run, exit_incomplete);
    return false;
}

}  // namespace

bool route_output(engine& eng)
{
    run_state& run = eng.run;
    page_state& pg = eng.pg;
    const bool named = run.settings.output_file != nullptr;
    set_page_files(pg, "", false);
    switch (run.settings.device_kind) {
    case device_screen:
        if (named)
            set_page_files(pg, output_path(pg), true);
        else if (pg.screen_front.write_page_files)
            set_page_files(pg, default_png_name(run.arg_words[0]), false);
        return true;
    case device_emf:
        if (!named)
            return refuse(run, "%s output needs a file it can rewind: use -o FILE\n", "EMF");
        return true;
    default: break;
    }
    if (named)
        return true;
    if (isatty(STDOUT_FILENO))
        return refuse(run, "%s output is not for a terminal: use -o FILE, or redirect standard output\n",
                      device_name(run.settings.device_kind));
    // A stream of our own on standard output, so that closing it at the end
    // of the run leaves the process's stdout alone.
    const int fd = dup(STDOUT_FILENO);
    std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        std::fprintf(run.settings.message_stream, "can't open output file %s\n", "(standard output)");
        engine_fail(run, exit_fatal);
        return false;
    }
    adopt_output(pg, file, "(standard output)");
    return true;
}
