// run_engine: one run from the defaults to the closed output.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "plot.h"

namespace {

const char* const usage_lines[] = {
    "MIRANO version 2.54                          November 2023",
    "",
    "usage: mirano [-options] [param=value] mrp_file [arg1 arg2 ...]",
    "   or: mirano [-options] [param=value] sd_file",
    "",
    "where 'mrp_file' is a parameter file and 'sd_file' is a sampled-data file.",
    "",
    "options: ",
    "   -a      sampled-data file is ASCII",
    "   -c      use colors on EGA & VGA",
    "   -d      debug print",
    "   -h N    sdf header size is N bytes",
    "   -n      network printer connected to output",
    "   -nh     assume sdf has no header",
    "   -o F    output to file F",
    "   -Plj    output to LaserJet printer (150 dpi)",
    "   -Pps    output to Postscript printer (300x300 dpi)",
    "   -q      quiet mode",
    "   -r N    set default sample rate to N samples per second",
    "   -t N    sdf trailer size is N bytes",
};

constexpr const char* environment_name = "MIRANO";

// Applies the options and assignments of the MIRANO variable. Its words are
// forgotten when the caller's vector is parsed. The value is split whole.
bool apply_environment()
{
    const char* value = std::getenv(environment_name);
    if (value == nullptr)
        return true;
    std::fprintf(run_settings.message_stream, "%s=%s\n", environment_name, value);

    std::vector<std::string> words;
    const char* p = value;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (p > start)
            words.emplace_back(start, p);
    }
    if (words.empty())
        return true;

    std::vector<const char*> vector{environment_name};
    for (const std::string& word : words)
        vector.push_back(word.c_str());
    return parse_arguments(static_cast<int>(vector.size()), vector.data());
}

}  // namespace

void print_usage()
{
    for (const char* line : usage_lines)
        std::fprintf(run_settings.message_stream, "%s\n", line);
}

void close_plot(bool interrupted)
{
    std::fflush(run_settings.message_stream);
    if (plot_is_open) {
        if (interrupted) {
            std::signal(SIGINT, SIG_IGN);
            plot_abort();
        } else {
            if (bpar[bp::newpage] != 0)
                plot_end_page();
            plot_finish();
        }
        plot_is_open = false;
    }
    close_output();
}

int run_engine(int argc, const char* const* argv)
{
    run_settings.message_stream = stderr;
    engine_clear_status();
    reset_parameters();
    run_settings.device_kind = device_screen;
    run_settings.crop = false;
    run_settings.debug_level = 0;
    run_settings.verbose = 1;

    if (!apply_environment() || !parse_arguments(argc, argv)) {
        close_plot(false);
        return engine_status();
    }
    if (arg_count == 0) {
        print_usage();
        close_plot(false);
        return exit_ok;
    }
    discard_plot_records();
    run_parameter_file(arg_words[0]);
    close_plot(engine_status() != 0);
    return engine_status();
}
