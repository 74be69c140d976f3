// The window shows, copies, prints and exports the screen device's page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <fstream>
#include <string>

#include "engine.h"
#include "engine_test_support.h"
#include "front_state.h"
#include "plot.h"
#include "plot_view.h"
#include "plot_window.h"
#include "readout.h"
#include "recording.h"
#include "screen.h"

namespace {

// Share of the pixels of image inside rect that are near white, near black,
// and of a colour that is not grey.
struct ink {
    double white = 0, black = 0, coloured = 0;
};

ink measure(const QImage& image, QRect rect)
{
    rect &= image.rect();
    ink m;
    long n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            m.white += r > 240 && g > 240 && b > 240;
            m.black += r < 40 && g < 40 && b < 40;
            m.coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
            ++n;
        }
    if (n > 0) {
        m.white /= n;
        m.black /= n;
        m.coloured /= n;
    }
    return m;
}

class ScreenView : public testing::Test {
  protected:
    void SetUp() override
    {
        unsetenv("MIRANO");
        write_wav(at("s.wav"), sweep_signal(2.0, 8000, [](double t) { return 300 + 1500 * t; }), 8000);
        window = std::make_unique<plot_window>(dialogs());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->open_path(QString::fromStdString(at("s.wav")));
        ASSERT_EQ(eng().plot_records.size(), 1u);
        record = eng().plot_records[0];
    }
    void TearDown() override { window.reset(); }
    window_dialogs dialogs()
    {
        window_dialogs d;
        d.print_setup = [this](QWidget*, QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(at("print.pdf")));
            return true;
        };
        d.save_file = [this](QWidget*, QString& name, int& filter) {
            name = QString::fromStdString(at("out.png"));
            filter = export_all_files;
            return true;
        };
        return d;
    }
    std::string at(const char* name) const { return dir.path() + "/" + name; }
    // The spectrogram panel in the window's pixels.
    QRect panel() const
    {
        return QRect(record.spec_left, pg().plot_height - record.spec_top,
                     record.spec_right - record.spec_left, record.spec_top - record.spec_bottom);
    }

    // The window's engine and its page.
    engine& eng() const { return window->front().eng; }
    page_state& pg() const { return window->front().eng.pg; }

    ScratchDir dir;
    std::unique_ptr<plot_window> window;
    plot_record record;
};

TEST_F(ScreenView, TheWindowShowsThePage)
{
    const QImage shown = window->grab().toImage();
    const QImage page = plot_view_image(pg()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(page.size(), QSize(pg().plot_width, pg().plot_height));
    // The page outside the panels is white; the sweep darkens the panel.
    const ink margin = measure(page, QRect(0, 0, pg().plot_width, 20));
    EXPECT_GT(margin.white, 0.99);
    const ink spectrogram = measure(page, panel());
    EXPECT_GT(spectrogram.black, 0.005);
    EXPECT_GT(spectrogram.white, 0.2);
    EXPECT_EQ(spectrogram.coloured, 0.0);
    // Repainting shows the same picture and runs nothing.
    const long paints = window->area()->paints();
    window->area()->repaint();
    EXPECT_GT(window->area()->paints(), paints);
    EXPECT_EQ(window->area()->grab().toImage().convertToFormat(QImage::Format_RGB32), page);
    EXPECT_FALSE(shown.isNull());
}

TEST_F(ScreenView, ColourRedrawsWithTheColourPalette)
{
    window->run_command(cmd_colour);
    EXPECT_GT(measure(plot_view_image(pg()), panel()).coloured, 0.05);
    window->run_command(cmd_colour);
    EXPECT_EQ(measure(plot_view_image(pg()), panel()).coloured, 0.0);
}

TEST_F(ScreenView, CopyHoldsThePageAndStaysAfterTheNextPlot)
{
    window->run_command(cmd_copy);
    const QImage before = plot_view_image(pg()).convertToFormat(QImage::Format_RGB32);
    window->run_command(cmd_colour);
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, before);
}

TEST_F(ScreenView, PrintDrawsTheTurnedPageAtThePrintersResolution)
{
    window->run_command(cmd_print);
    ASSERT_EQ(std::system(("pdftoppm -png -r 50 '" + at("print.pdf") + "' '" + at("page") + "'").c_str()), 0);
    QImage page(QString::fromStdString(at("page-1.png")));
    ASSERT_FALSE(page.isNull());
    // Portrait paper with the turned page on it.
    EXPECT_GT(page.height(), page.width());
    const ink whole = measure(page, page.rect());
    EXPECT_GT(whole.black, 0.002);
    EXPECT_GT(whole.white, 0.4);
    // The screen's page is back at the window's size.
    EXPECT_EQ(plot_view_image(pg()).size(), QSize(pg().plot_width, pg().plot_height));
    EXPECT_EQ(eng().plot_records.at(0).spec_right, record.spec_right);
}

TEST_F(ScreenView, ExportUnderAllFilesWritesAPngPage)
{
    window->run_command(cmd_export);
    EXPECT_EQ(std::system(("pngcheck -q '" + at("out.png") + "'").c_str()), 0);
    QImage exported(QString::fromStdString(at("out.png")));
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(exported.size(), QSize(pg().plot_width, pg().plot_height));
    EXPECT_EQ(exported.convertToFormat(QImage::Format_RGB32),
              plot_view_image(pg()).convertToFormat(QImage::Format_RGB32));
}

}  // namespace
