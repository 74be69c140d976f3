// Command-line parsing: options, assignments and argument words.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "device_list.h"
#include "engine.h"

namespace {

// Removes trailing blanks, carriage returns and line feeds.
std::string trimmed_word(const char* s)
{
    std::string word(s);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\r' || word.back() == '\n'))
        word.pop_back();
    return word;
}

// -P name: the first row whose name is a prefix of the text selects the device.
// False, with the screen selected, when no row matches.
bool select_printer(run_settings_t& settings, const char* name)
{
    settings.device_kind = device_screen;
    settings.device_variant = 0;
    for (const printer_entry& row : printer_table) {
        if (std::strncmp(name, row.name, std::strlen(row.name)) == 0) {
            settings.device_kind = row.kind;
            settings.device_variant = row.variant;
            return true;
        }
    }
    return false;
}

void printer_option(run_settings_t& settings, const char* name)
{
    settings.device_named = true;
    if (!select_printer(settings, name))
        std::fprintf(settings.message_stream, "-P%s: no such device; the screen is used (see --help)\n",
                     name);
}

// Without -P, the extension of the output's name (case folded) chooses the
// device, so that fig.pdf holds PDF: .pdf, .svg, .eps and .ps, .emf, .png.
// Any other name writes the screen's page, as it did before names chose.
void choose_device_by_name(run_settings_t& settings, const std::string& path)
{
    settings.device_kind = device_screen;
    const struct {
        const char* extension;
        const char* printer;
    } by_extension[] = {
        {".pdf", "pdf"}, {".svg", "svg"}, {".eps", "ps"}, {".ps", "ps"}, {".emf", "emf"}, {".png", "co"},
    };
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return;
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const auto& row : by_extension)
        if (extension == row.extension)
            select_printer(settings, row.printer);
}

// -h, -r, -t: a value whose integer conversion is positive sets the parameter
// to its float conversion. Both conversions stop at the first character that
// is not part of the number, so huge or odd text is harmless.
void set_positive(float& parameter, const char* text)
{
    char* end = nullptr;
    const long whole = std::strtol(text, &end, 10);
    if (whole > 0)
        parameter = static_cast<float>(std::strtod(text, nullptr));
}

// Reads up to five decimal digits at p; -1 when there are none or more.
int read_digits(const char*& p)
{
    int value = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (++digits <= 5)
            value = value * 10 + (*p - '0');
    return digits >= 1 && digits <= 5 ? value : -1;
}

// --size=WxH: the screen page in pixels, for this run.
bool set_page_size(engine& eng, const char* value)
{
    constexpr int least = 16, most = 10000;
    const char* p = value;
    const int w = read_digits(p);
    const bool by = *p == 'x' || *p == 'X';
    if (by)
        ++p;
    const int h = by ? read_digits(p) : -1;
    if (*p != '\0' || w < least || w > most || h < least || h > most) {
        report(eng, engine_fail_with(engine_failure::bad_page_size, value, least, most));
        return false;
    }
    eng.pg.plot_width = w;
    eng.pg.plot_height = h;
    return true;
}

// ---------------------------------------------------------- long options
// Extensions to the classic command line are long options, --name or
// --name=value, which the single-letter parser ignores, so no classic
// command line changes meaning. Each is one row of long_options; --help lists
// the rows in order. A handler returns false when the run must stop, after
// writing its message and recording the status.

bool show_help(engine&, const char*);
bool show_version(engine&, const char*);
bool write_bands(engine& eng, const char* path);
bool set_crop(engine& eng, const char*);
bool set_quiet(engine& eng, const char*);
bool set_font(engine& eng, const char* family);
bool set_time_label(engine& eng, const char* text);
bool set_freq_label(engine& eng, const char* text);
bool write_tracks(engine& eng, const char* path);

struct long_option {
    const char* name;                               // without the leading "--"
    const char* value;                              // what follows '=' in --help; nullptr: takes none
    const char* meaning;                            // the line of --help
    bool (*apply)(engine& eng, const char* value);  // value is nullptr for an option without one
};

constexpr long_option long_options[] = {
    {.name = "help", .value = nullptr, .meaning = "print this text", .apply = show_help},
    {.name = "version", .value = nullptr, .meaning = "print the version", .apply = show_version},
    {.name = "size",
     .value = "WxH",
     .meaning = "the screen page (PNG) in pixels, 16 to 10000 a side; default 1050x800",
     .apply = set_page_size},
    {.name = "bands",
     .value = "FILE",
     .meaning = "write the third-octave band lines (wrfile=1) to FILE as CSV",
     .apply = write_bands},
    {.name = "crop",
     .value = nullptr,
     .meaning = "trim the PDF, SVG, PNG and EPS page to the drawn area and a margin of 0.1 in",
     .apply = set_crop},
    {.name = "quiet",
     .value = nullptr,
     .meaning = "say only errors and warnings on standard error",
     .apply = set_quiet},
    {.name = "figsize",
     .value = "WxH[unit]",
     .meaning = "the figure devices' page (and the cropped figure) at this size: in (default), cm, mm or pt",
     .apply = set_figure_size},
    {.name = "dpi",
     .value = "N",
     .meaning = "the dots per inch of the -Ppng figure, 10 to 1200; default 300",
     .apply = set_figure_dpi},
    {.name = "font",
     .value = "FAMILY",
     .meaning = "the figure devices' font (fontconfig); default DejaVu Sans; stroke: the stroke font",
     .apply = set_font},
    {.name = "time-label",
     .value = "TEXT",
     .meaning = "the time axis title in place of \"time, sec\"",
     .apply = set_time_label},
    {.name = "freq-label",
     .value = "TEXT",
     .meaning = "the frequency axis title in place of \"frequency, kHz\"",
     .apply = set_freq_label},
    {.name = "tracks",
     .value = "FILE",
     .meaning = "write the pitch, formant and intensity tracks to FILE as CSV, a row per pitch frame",
     .apply = write_tracks},
    {.name = "textgrid",
     .value = "FILE",
     .meaning = "draw the tiers of the TextGrid FILE beneath the spectrogram, on its time axis",
     .apply = set_textgrid},
};

// What --help says of each long option comes from the reference of the
// manual pages (the generated long_option_help.inc), in its order; a row of
// long_options that the reference lacks is listed after them with its own
// meaning, so the test of --help against the reference shows it.
struct long_option_help {
    const char* name;
    const char* value;
    const char* meaning;
};

constexpr long_option_help long_option_helps[] = {
#include "long_option_help.inc"
};

struct parameter_help {
    const char* form;
    const char* meaning;
};

constexpr parameter_help parameter_helps[] = {
#include "parameter_help.inc"
};

std::string long_option_form(const char* name, const char* value)
{
    return std::string("--") + name + (value != nullptr ? std::string("=") + value : "");
}

bool is_long_option(const char* name)
{
    return std::any_of(std::begin(long_options), std::end(long_options),
                       [name](const long_option& row) { return std::strcmp(row.name, name) == 0; });
}

bool has_help(const char* name)
{
    return std::any_of(std::begin(long_option_helps), std::end(long_option_helps),
                       [name](const long_option_help& row) { return std::strcmp(row.name, name) == 0; });
}

// --help and --version answer on standard output, so that they can be paged
// or piped; messages stay on message_stream.
bool show_help(engine&, const char*)
{
    std::FILE* out = stdout;
    write_usage(out);
    std::vector<long_option_help> lines;
    for (const long_option_help& row : long_option_helps)
        if (is_long_option(row.name))
            lines.push_back(row);
    for (const long_option& row : long_options)
        if (!has_help(row.name))
            lines.push_back({row.name, row.value, row.meaning});
    std::size_t width = 0;
    for (const long_option_help& row : lines)
        width = std::max(width, long_option_form(row.name, row.value).size());
    std::fprintf(out, "\nextensions:\n");
    for (const long_option_help& row : lines)
        std::fprintf(out, "   %-*s  %s\n", static_cast<int>(width),
                     long_option_form(row.name, row.value).c_str(), row.meaning);
    // Every name -P knows, from the device list.
    std::fprintf(out, "\ndevices:\n");
    for (const printer_entry& row : printer_table)
        std::fprintf(out, "   -P%-6s %s\n", row.name, row.description);
    // Parameters added after the classic tables, from the reference.
    std::fprintf(out, "\nparameters:\n");
    std::size_t form_width = 0;
    for (const parameter_help& row : parameter_helps)
        form_width = std::max(form_width, std::strlen(row.form));
    for (const parameter_help& row : parameter_helps)
        std::fprintf(out, "   %-*s   %s\n", static_cast<int>(form_width), row.form, row.meaning);
    std::fflush(out);
    return false;
}

bool set_crop(engine& eng, const char*)
{
    eng.run.settings.crop = true;
    return true;
}

// --quiet: only errors and warnings are written (inform), and no analysis
// summaries, as with -q.
bool set_quiet(engine& eng, const char*)
{
    eng.run.settings.quiet = true;
    eng.run.settings.verbose = 0;
    return true;
}

bool set_font(engine& eng, const char* family)
{
    eng.run.settings.font = family;
    return true;
}

bool set_time_label(engine& eng, const char* text)
{
    eng.run.settings.time_label = text;
    return true;
}

bool set_freq_label(engine& eng, const char* text)
{
    eng.run.settings.freq_label = text;
    return true;
}

bool show_version(engine&, const char*)
{
    std::fprintf(stdout, "mirano %s\n", MIRANO_VERSION);
    std::fflush(stdout);
    return false;
}

// The band lines go to FILE as CSV rows instead of the message stream; the
// file is opened when the run starts, with the output files.
bool write_bands(engine& eng, const char* path)
{
    request_band_file(eng.panels, path);
    return true;
}

// The voice tracks go to FILE as CSV rows; opened with the output files.
bool write_tracks(engine& eng, const char* path)
{
    request_track_file(eng.panels, path);
    return true;
}

bool stop_with_usage_error(engine& eng, engine_failure id, const std::string& name)
{
    report(eng, engine_fail_with(id, name.c_str()));
    return false;
}

// An element that starts with "--" and has more: finds its row and applies it.
// An option that takes a value needs one that is not empty.
bool apply_long_option(engine& eng, const char* element)
{
    const char* equals = std::strchr(element, '=');
    const std::string name = equals != nullptr ? std::string(element + 2, equals) : std::string(element + 2);
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    for (const long_option& row : long_options) {
        if (name != row.name)
            continue;
        if (row.value == nullptr && value != nullptr)
            return stop_with_usage_error(eng, engine_failure::option_takes_no_value, name);
        if (row.value != nullptr && (value == nullptr || *value == '\0'))
            return stop_with_usage_error(eng, engine_failure::option_needs_value, name);
        return row.apply(eng, value);
    }
    return stop_with_usage_error(eng, engine_failure::unknown_option, name);
}

}  // namespace

bool asks_quiet(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* element = argv[i];
        if (std::strcmp(element, "--quiet") == 0)
            return true;
        // The options that consume the next element.
        if (element[0] == '-' && element[1] != '\0' && std::strchr("hort", element[1]) != nullptr)
            ++i;
    }
    return false;
}

bool parse_arguments(engine& eng, int argc, const char* const* argv)
{
    run_settings_t& settings = eng.run.settings;
    float* const fpar = eng.run.params.fpar;
    int& arg_count = eng.run.arg_count;
    arg_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* element = argv[i];
        if (element[0] == '-' && element[1] == '-' && element[2] != '\0') {
            if (!apply_long_option(eng, element))
                return false;
        } else if (element[0] == '-') {
            const bool has_next = i + 1 < argc;
            switch (element[1]) {
            case 'P':
            case 'p': printer_option(settings, element + 2); break;
            case 'a': ++settings.ascii_input; break;
            case 'c': ++settings.use_color; break;
            case 'd': ++settings.debug_level; break;
            case 'h':
                if (has_next)
                    set_positive(fpar[fp::head], argv[++i]);
                break;
            case 'n':
                if (element[2] == 'h')
                    ++settings.no_header;
                else if (element[2] != 'q')
                    ++settings.network_printer;
                break;
            case 'o':
                if (has_next)
                    request_output(eng.pg, argv[++i]);
                break;
            case 'q': settings.verbose = 0; break;
            case 'r':
                if (has_next)
                    set_positive(fpar[fp::rate], argv[++i]);
                break;
            case 't':
                if (has_next)
                    set_positive(fpar[fp::tail], argv[++i]);
                break;
            default: break;
            }
        } else if (std::strchr(element, '=') != nullptr) {
            std::string text(element);
            assign_parameter(eng.run.params, settings.message_stream, text.data());
        } else if (arg_count < max_arg_words) {
            eng.run.arg_words[arg_count++] = trimmed_word(element);
        }
    }
    if (!settings.device_named && !requested_outputs(eng.pg).empty())
        choose_device_by_name(settings, requested_outputs(eng.pg).back());
    return true;
}

std::string reference_help_text()
{
    std::string text;
    for (const parameter_help& row : parameter_helps)
        text += std::string(row.form) + "  " + row.meaning + "\n";
    for (const long_option_help& row : long_option_helps) {
        text += std::string("--") + row.name;
        if (row.value != nullptr)
            text += std::string("=") + row.value;
        text += std::string("  ") + row.meaning + "\n";
    }
    return text;
}
