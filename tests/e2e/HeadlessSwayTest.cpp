// The headless compositor the Wayland runs use: it comes up with the outputs
// asked for (screenshots at device pixels, a scaled one included), clients of
// the user reach it, and it goes with every process it started.
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "e2e/E2eSupport.h"
#include "support/HeadlessSway.h"
#include "support/Waiting.h"

namespace {

using testsupport::HeadlessSway;
using testsupport::SwayOutput;

// True once `pid` has ended (a zombie waiting for its new parent counts as ended).
bool Gone(pid_t pid)
{
    return e2e::PollFor([pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    }, testsupport::kGenerousMs);
}

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "headless_sway_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

TEST(HeadlessSwayTest, OutputsAtDevicePixelsAndNothingLeftAfterwards)
{
    EnsureApplication();
    if (const QString missing = HeadlessSway::MissingTools(); !missing.isEmpty())
        GTEST_SKIP() << "not installed: " << missing.toStdString();
    pid_t sway = 0;
    pid_t background = 0;
    {
        HeadlessSway compositor({SwayOutput{QSize(640, 480), 1.0}, SwayOutput{QSize(800, 600), 2.0}},
                                QStringLiteral("output * bg #204080 solid_color"));
        ASSERT_TRUE(compositor.Start()) << compositor.Error().toStdString();
        sway = compositor.Pid();
        EXPECT_EQ(compositor.OutputNames(), QStringList({"HEADLESS-1", "HEADLESS-2"}));
        EXPECT_FALSE(compositor.WaylandDisplay().isEmpty());

        // The second output is placed after the first in logical pixels.
        const QByteArray outputs = compositor.Message({"-t", "get_outputs", "--raw"});
        EXPECT_TRUE(outputs.contains("\"scale\": 2.0")) << outputs.toStdString();
        EXPECT_TRUE(outputs.contains("\"x\": 640")) << outputs.toStdString();

        EXPECT_EQ(compositor.Screenshot("HEADLESS-1").size(), QSize(640, 480));
        QImage scaled;
        EXPECT_TRUE(e2e::PollFor([&] {
            scaled = compositor.Screenshot("HEADLESS-2");
            return scaled.size() == QSize(800, 600) && QColor(scaled.pixel(400, 300)) == QColor(0x20, 0x40, 0x80);
        }, testsupport::kGenerousMs)) << "the scaled output is not drawn at 800 x 600";

        // The background drawer sway starts belongs to the session and must go too.
        ASSERT_TRUE(e2e::PollFor([&] {
            for (pid_t pid : compositor.Processes())
                if (HeadlessSway::CommandLine(pid).startsWith("swaybg "))
                    background = pid;
            return background > 0;
        }, testsupport::kGenerousMs)) << compositor.Log().toStdString();
    }
    EXPECT_TRUE(Gone(sway)) << "sway is still running";
    EXPECT_TRUE(Gone(background)) << "swaybg is still running";
}

}
