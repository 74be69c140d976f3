// Editors run detached, given the file as one argument: no shell ever sees
// the file name.
#include "editor.h"

#include <QProcess>
#include <QStringList>

bool start_program(const program_call& call)
{
    if (call.program.empty())
        return false;
    QStringList arguments;
    for (std::size_t i = 1; i < call.program.size(); ++i)
        arguments << QString::fromStdString(call.program[i]);
    arguments << QString::fromStdString(call.file);
    return QProcess::startDetached(QString::fromStdString(call.program[0]), arguments);
}
