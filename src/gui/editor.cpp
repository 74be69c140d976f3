// Editors run detached, given the file as one argument: no shell ever sees
// the file name.
#include "editor.h"

#include <QProcess>
#include <QStringList>

namespace {

// A relative name goes behind "./", so that no editor takes a name such as
// "+cmd" (vim runs it) or "-x" for one of its options.
QString unmistakable_path(const std::string& file)
{
    const QString path = QString::fromStdString(file);
    return file.empty() || file[0] == '/' ? path : "./" + path;
}

}  // namespace

bool start_program(const program_call& call)
{
    if (call.program.empty())
        return false;
    QStringList arguments;
    for (std::size_t i = 1; i < call.program.size(); ++i)
        arguments << QString::fromStdString(call.program[i]);
    arguments << unmistakable_path(call.file);
    return QProcess::startDetached(QString::fromStdString(call.program[0]), arguments);
}
