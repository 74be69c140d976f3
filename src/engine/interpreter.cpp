// The parameter-file interpreter: reads word 0 line by line and dispatches
// assignments, annotation and file commands.
#include <sys/stat.h>

#include <cstring>
#include <strings.h>
#include <fstream>
#include <string>

#include "engine.h"
#include "utf8.h"

namespace {

// Each keyword is its first four characters, as the lines are matched.
constexpr char file_keywords[][5] = {"ilsf", "sdfi", "tsdf", "file"};
constexpr char template_name[] = "template.mrp";

// A file that can be named: it exists and is not a directory.
bool file_exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void trim_line_end(std::string& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
}

// The first four characters, case folded, equal the keyword.
bool starts_with_keyword(const char* line, const char* keyword)
{
    for (int i = 0; i < 4; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == '\0' || c != keyword[i])
            return false;
    }
    return true;
}

bool is_file_command(const char* line)
{
    for (const char* keyword : file_keywords)
        if (starts_with_keyword(line, keyword))
            return true;
    return false;
}

// The argument of a file command: after the first blank that follows the
// keyword's first character, further blanks skipped, trailing ones removed.
std::string file_argument(const char* line)
{
    const char* blank = std::strchr(line + 1, ' ');
    if (blank == nullptr)
        return std::string();
    while (*blank == ' ')
        ++blank;
    std::string argument(blank);
    trim_line_end(argument);
    return argument;
}

// An axis title line, tlabel "TEXT" or flabel "TEXT" (a comment may follow):
// the title of the time or frequency axis from here on ("" puts the usual
// one back). Any other line is left alone (false).
bool set_axis_title(engine& eng, const char* line)
{
    std::string* title = nullptr;
    if (strncasecmp(line, "tlabel", 6) == 0)
        title = &eng.run.settings.time_label;
    else if (strncasecmp(line, "flabel", 6) == 0)
        title = &eng.run.settings.freq_label;
    if (title == nullptr)
        return false;
    const char* p = line + 6;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = *p == '"' ? std::strchr(p + 1, '"') : nullptr;
    if (end == nullptr)
        return false;
    // Blanks, or a comment, may follow.
    const char* q = end + 1;
    while (*q == ' ' || *q == '\t' || *q == '\r')
        ++q;
    if (*q != '\0' && *q != ';')
        return false;
    title->assign(p + 1, end);
    return true;
}

void run_line(engine& eng, std::string& raw)
{
    interpreter_state_t& interp = eng.interp;
    substitute_arguments(eng, raw);
    std::size_t start = raw.find_first_not_of(' ');
    if (start == std::string::npos)
        return;
    char* line = raw.data() + start;
    const std::size_t length = raw.size() - start;

    if (line[0] == ';')
        return;
    if (std::memchr(line, '"', length) != nullptr) {
        if (!set_axis_title(eng, line) && !textgrid_command(eng, line))
            draw_text_command(eng, line);
    } else if (std::memchr(line, '=', length) != nullptr) {
        assign_parameter(eng.run.params, eng.run.settings.message_stream, line);
    } else if (is_file_command(line)) {
        interp.sdf_path = file_argument(line);
        interp.file_type = guess_file_type(eng.run, interp.sdf_path.c_str(), 1, interp.file_kind);
        run_plot_job(eng, interp.file_type);
    } else if (starts_with_keyword(line, "plot")) {
        draw_polyline_command(eng, line);
    } else {
        draw_data_command(eng, line);
    }
    // A fault of the line's drawing stops the file here.
    report_page_fault(eng);
}

}  // namespace

void run_parameter_file(engine& eng, const std::string& path)
{
    run_state& run = eng.run;
    interpreter_state_t& interp = eng.interp;
    interp.date_text = current_date_text(eng) + "\n";
    interp.given_path = path;
    trim_line_end(interp.given_path);
    interp.title = interp.given_path;
    // The page's title and date, which a device writes when it begins.
    eng.pg.title = interp.title;
    eng.pg.date_text = interp.date_text;
    interp.work_path = path;

    // Samples the caller gave under the name are a recording that no file holds.
    const bool given = given_for(run, interp.work_path) != nullptr;
    if (!given && !file_exists(interp.work_path)) {
        replace_extension(interp.work_path, ".mrp");
        if (!file_exists(interp.work_path)) {
            report(eng, engine_fail_with(engine_failure::no_file, path.c_str()));
            return;
        }
    }

    // A pipe or a device would block the reading, and an empty file is
    // nothing to plot.
    if (const char* why = given ? nullptr : unreadable_input(interp.work_path.c_str())) {
        report(eng, engine_fail_with(engine_failure::file_unreadable, interp.work_path.c_str(), why));
        return;
    }
    interp.file_type =
        guess_file_type(run, interp.work_path.c_str(), run.settings.ascii_input, interp.file_kind);
    interp.word0_type = interp.file_type;
    inform(run, "%s file: %s\n", file_kind_name(interp.file_kind), interp.work_path.c_str());

    if (interp.file_type == type_sampled_data || interp.file_type == type_time_step) {
        if (run.arg_count == 1 && file_exists(template_name)) {
            run.arg_count = 2;
            run.arg_words[1] = interp.work_path;
            interp.work_path = template_name;
            interp.file_type = type_parameter_file;
        } else {
            interp.sdf_path = interp.work_path;
            run_plot_job(eng, interp.file_type);
            return;
        }
    }

    // A name without a full stop is tried with ".mrp" only when the file as
    // named does not exist.
    if (interp.work_path.find('.') == std::string::npos && !file_exists(interp.work_path))
        interp.work_path += ".mrp";

    if (report(eng, note_input_file(eng.pg, interp.work_path)))
        return;
    std::ifstream file(interp.work_path, std::ios::binary);
    if (!file) {
        report(eng, engine_fail_with(engine_failure::no_parameter_file, interp.work_path.c_str()));
        return;
    }
    // Lines are read whole, whatever their length.
    std::string line;
    bool first = true;
    while (engine_status(run) == 0 && std::getline(file, line)) {
        // A byte-order mark before the first line is no part of it.
        if (first && utf8_bom(reinterpret_cast<const unsigned char*>(line.data()), line.size()))
            line.erase(0, 3);
        first = false;
        run_line(eng, line);
    }
    file.close();

    if (engine_status(run) == 0 && eng.sp.page_x > 0.0) {
        plot_end_page(eng.pg);
        report_page_fault(eng);
    }
}
