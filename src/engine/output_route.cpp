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
    case device_eps: return "EPS";
    case device_png: return "PNG";
    default: return "PostScript";
    }
}

bool refuse(engine& eng, engine_failure id, const char* name)
{
    report(eng, engine_fail_with(id, name));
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
            return refuse(eng, engine_failure::output_not_rewindable, "EMF");
        return true;
    default: break;
    }
    if (named)
        return true;
    // A run that keeps its files in memory keeps standard output's page too.
    if (pg.files_in_memory)
        return !report(eng, adopt_memory_output(pg));
    if (isatty(STDOUT_FILENO))
        return refuse(eng, engine_failure::output_on_terminal, device_name(run.settings.device_kind));
    // A stream of our own on standard output, so that closing it at the end
    // of the run leaves the process's stdout alone.
    const int fd = dup(STDOUT_FILENO);
    std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        report(eng, engine_fail_with(engine_failure::output_unopened, "(standard output)"));
        return false;
    }
    // Any output open before is closed first; a failed close ends the run.
    report(eng, adopt_output(pg, file, "(standard output)"));
    return true;
}
