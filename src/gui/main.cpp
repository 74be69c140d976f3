// wmirano: the window application. The engine runs on the command line's
// words at start-up, then on the vectors the commands build.
#include <QApplication>
#include <string>
#include <vector>

#include "plot_window.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    plot_window window;
    window.show();
    std::vector<std::string> words(argv, argv + argc);
    window.start(words);
    return application.exec();
}
