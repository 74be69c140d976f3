// Command-line parsing: options, assignments and argument words.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "plot.h"

const printer_entry printer_table[printer_table_size] = {
    {"co", device_screen, 0},     {"emf1", device_emf, 1},     {"emf2", device_emf, 2},
    {"emf3", device_emf, 3},      {"emf", device_emf, 0},      {"ljd", device_laserjet, 0},
    {"lj1", device_laserjet, 1},  {"lj3", device_laserjet, 3}, {"ljq", device_laserjet, 3},
    {"lj", device_laserjet, 1},   {"ip", device_impress, 0},   {"ps1", device_postscript, 1},
    {"ps2", device_postscript, 2}, {"ps3", device_postscript, 3}, {"ps4", device_postscript, 4},
    {"ps", device_postscript, 3},
    {"pdf", device_pdf, 0},       {"svg", device_svg, 0},
};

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
void select_printer(const char* name)
{
    run_settings.device_kind = device_screen;
    run_settings.device_variant = 0;
    for (const printer_entry& row : printer_table) {
        if (std::strncmp(name, row.name, std::strlen(row.name)) == 0) {
            run_settings.device_kind = row.kind;
            run_settings.device_variant = row.variant;
            return;
        }
    }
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

bool open_output_file(const char* path)
{
    close_output();
    run_settings.output_file = std::fopen(path, "wb");
    run_settings.output_path = path;
    if (run_settings.output_file == nullptr) {
        std::fprintf(run_settings.message_stream, "can't open output file %s\n", path);
        engine_fail(exit_fatal);
        return false;
    }
    return true;
}

}  // namespace

bool parse_arguments(int argc, const char* const* argv)
{
    arg_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* element = argv[i];
        if (element[0] == '-') {
            const bool has_next = i + 1 < argc;
            switch (element[1]) {
            case '-':
                // Long options are our extensions.
                if (std::strcmp(element, "--crop") == 0)
                    run_settings.crop = true;
                break;
            case 'P':
            case 'p':
                select_printer(element + 2);
                break;
            case 'a':
                ++run_settings.ascii_input;
                break;
            case 'c':
                ++run_settings.use_color;
                break;
            case 'd':
                ++run_settings.debug_level;
                break;
            case 'h':
                if (has_next)
                    set_positive(fpar[fp::head], argv[++i]);
                break;
            case 'n':
                if (element[2] == 'h')
                    ++run_settings.no_header;
                else if (element[2] != 'q')
                    ++run_settings.network_printer;
                break;
            case 'o':
                if (has_next && !open_output_file(argv[++i]))
                    return false;
                break;
            case 'q':
                run_settings.verbose = 0;
                break;
            case 'r':
                if (has_next)
                    set_positive(fpar[fp::rate], argv[++i]);
                break;
            case 't':
                if (has_next)
                    set_positive(fpar[fp::tail], argv[++i]);
                break;
            default:
                break;
            }
        } else if (std::strchr(element, '=') != nullptr) {
            std::string text(element);
            assign_parameter(text.data());
        } else if (arg_count < max_arg_words) {
            arg_words[arg_count++] = trimmed_word(element);
        }
    }
    return true;
}
