// The window with the 30-second speech page on Qt's offscreen platform:
// a Replot until the plot area has repainted, a repaint alone, and the
// start-up of the window with its first plot shown.
// Run: QT_QPA_PLATFORM=offscreen build-bench/bench/gui/gui_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPrinter>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_window.h"

namespace {

std::string speech_path;

// 30 seconds of the bundled speech, repeated by sox.
bool make_speech(const std::string& dir)
{
    speech_path = dir + "/speech30.wav";
    const std::string command = "sox '" MIRANO_SOURCE_DIR "/examples/speech.wav' '" + speech_path +
                                "' repeat 5 trim 0 30 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> speech_vector()
{
    return {"wmirano", "-q", speech_path};
}

// Shows the window and waits until the platform has exposed it, so that
// repaint() really paints.
void show(plot_window& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "gui_bench: the window was never exposed\n");
}

// Engine messages would flood the benchmark's output.
void quiet_stderr()
{
    std::FILE* null = std::fopen("/dev/null", "w");
    if (null)
        dup2(fileno(null), STDERR_FILENO);
}

void BM_ReplotToRepaint(benchmark::State& state)
{
    plot_window window(window_dialogs{});
    show(window);
    window.start(speech_vector());
    const long before = window.area()->paints();
    for (auto _ : state) {
        window.replot();
        window.area()->repaint();
    }
    state.counters["paints"] = static_cast<double>(window.area()->paints() - before);
}
BENCHMARK(BM_ReplotToRepaint)->Unit(benchmark::kMillisecond);

void BM_RepaintOnly(benchmark::State& state)
{
    plot_window window(window_dialogs{});
    show(window);
    window.start(speech_vector());
    const long before = window.area()->paints();
    for (auto _ : state)
        window.area()->repaint();
    state.counters["paints"] = static_cast<double>(window.area()->paints() - before);
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

// A print into a PDF file at the printer's resolution (1200 dpi), then the
// screen's replot.
void BM_PrintToPdf(benchmark::State& state)
{
    window_dialogs dialogs;
    dialogs.print_setup = [](QWidget*, QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(speech_path + ".pdf"));
        return true;
    };
    plot_window window(dialogs);
    show(window);
    window.start(speech_vector());
    for (auto _ : state)
        window.run_command(cmd_print);
    std::FILE* pdf = std::fopen((speech_path + ".pdf").c_str(), "rb");
    if (pdf) {
        std::fseek(pdf, 0, SEEK_END);
        state.counters["pdf_bytes"] = static_cast<double>(std::ftell(pdf));
        std::fclose(pdf);
    }
    std::remove((speech_path + ".pdf").c_str());
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond);

void BM_StartUpWithThePage(benchmark::State& state)
{
    for (auto _ : state) {
        plot_window window(window_dialogs{});
        show(window);
        window.start(speech_vector());
        window.area()->repaint();
    }
}
BENCHMARK(BM_StartUpWithThePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char dir_pattern[] = "/tmp/mirano-bench-XXXXXX";
    const char* dir = mkdtemp(dir_pattern);
    if (dir == nullptr || !make_speech(dir)) {
        std::fprintf(stderr, "gui_bench: cannot make the 30-second speech with sox\n");
        return 1;
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quiet_stderr();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(speech_path.c_str());
    rmdir(dir);
    return 0;
}
