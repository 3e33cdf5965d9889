/*
 * Tests the percent progress bar and the download progress window. The bar test renders the widget
 * into an image and counts pixel colours on each half to check how the centred text is coloured
 * over and beside the bar. The window tests drive CDownloadProgressDlg either directly, through
 * its timers and cancel button, or through a real update served by the UpdateTest fixture. Passing
 * a report to the constructor selects saver mode, where status lines go to that report and the
 * window stays hidden. Runs that involve the worker keep the event loop spinning until its last
 * status and close timer have arrived.
 */
#include <chrono>
#include <functional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "widgets/CPercentProgressCtrl.h"
#include "online/CDownloadProgressDlg.h"
#include "online/CPictureUpdateLogic.h"
#include "support/TestApplication.h"

using online::CDownloadProgressDlg;
using onlinetest::ListXml;
using onlinetest::RecordingReport;

namespace {

// Counts the pixels in the area, edges included, that exactly equal the colour.
int CountColour(const QImage& image, QRect area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Runs the event loop until `done` holds; false when it never did.
bool ProcessEventsUntil(const std::function<bool()>& done)
{
    return testsupport::SpinUntil(done);
}

class ProgressWindowTest : public onlinetest::UpdateTest {
protected:
    // Creates the test application before the fixture's setup, so a Qt application exists before
    // the tests build any widget.
    void SetUp() override
    {
        testsupport::Application();
        UpdateTest::SetUp();
    }
};

}

// Range 0 to 10 at position 5 shows "50%"; SetPos returns the previous position, 0.
TEST(PercentProgressCtrlTest, HalfDoneShowsFiftyPercentInTwoColours)
{
    testsupport::Application();
    widgets::CPercentProgressCtrl bar;
    bar.resize(200, 30);
    const QColor barColour(255, 0, 0), background(255, 255, 255), overBar(0, 0, 255), overBackground(0, 160, 0);
    bar.SetBarColour(barColour);
    bar.SetBackgroundColour(background);
    bar.SetTextColours(overBackground, overBar);
    bar.SetRange(0, 10);
    EXPECT_EQ(bar.SetPos(5), 0);
    EXPECT_EQ(bar.ShownText(), "50%");

    // Converting to RGB32 lets pixelColor be compared with plain opaque colours.
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 200);
    EXPECT_EQ(image.pixelColor(10, 2), barColour);
    EXPECT_EQ(image.pixelColor(190, 2), background);
    // The bar fills the left half (x 0 to 99) of the 200-pixel widget; the right half is
    // background.
    const QRect left(0, 0, 100, 30), right(100, 0, 100, 30);
    // The centred text crosses the bar's edge: its left part in one colour, its right part in the other.
    EXPECT_GT(CountColour(image, left, overBar), 0);
    EXPECT_EQ(CountColour(image, left, overBackground), 0);
    EXPECT_GT(CountColour(image, right, overBackground), 0);
    EXPECT_EQ(CountColour(image, right, overBar), 0);

    // Window text replaces the percentage as the shown text.
    bar.SetWindowText("Loading image 1 of 4");
    EXPECT_EQ(bar.ShownText(), "Loading image 1 of 4");
    // StepIt moves the position from 5 to 6 here.
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 6);
}

TEST_F(ProgressWindowTest, DialogModeCancelsOnceAndClosesLater)
{
    CDownloadProgressDlg dialog(nullptr);
    EXPECT_TRUE(dialog.IsDialogMode());
    EXPECT_EQ(dialog.windowTitle(), "Download...");
    // The cancel button is found by an object name equal to the kCancelButton number.
    auto* cancel = dialog.findChild<QPushButton*>(QString::number(CDownloadProgressDlg::kCancelButton));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(dialog.rect().contains(cancel->geometry()));

    // Timer 6 puts the contacting line over whatever came before.
    dialog.OnTimer(CDownloadProgressDlg::kTimerContacting);
    EXPECT_EQ(dialog.ProgressBar().GetWindowText(), "Contacting server to download images...");
    // The contacting timer fires once and is then no longer active.
    EXPECT_FALSE(dialog.Timers().IsActive(CDownloadProgressDlg::kTimerContacting));

    // Cancelling disables the button, shows the terminating line and starts a 10000 close timer.
    cancel->click();
    EXPECT_TRUE(dialog.IsTerminating());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(dialog.ProgressBar().GetWindowText(), "Terminating download...");
    EXPECT_EQ(dialog.Timers().Period(CDownloadProgressDlg::kTimerClose), 10000);
    // A close request or Escape while terminating changes nothing.
    dialog.show();
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ProgressBar().GetWindowText(), "Terminating download...");
    // Only the close timer ends the dialog, and it ends as rejected.
    dialog.OnTimer(CDownloadProgressDlg::kTimerClose);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ProgressWindowTest, DialogModeShowsTheRunAndClosesAfterSuccess)
{
    ServePicture("d", "a.jpg");
    Serve("list.xml", ListXml({{"d", "a.jpg", 10}}));
    StartServer();
    CDownloadProgressDlg dialog(nullptr);
    dialog.show();
    dialog.StartUpdate();
    // The last status line and the close timer come from the worker one after the
    // other: wait for both.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return dialog.ProgressBar().GetWindowText() == "Download successfully finished" &&
               dialog.Timers().Period(CDownloadProgressDlg::kTimerClose) != -1;
    }));
    // One picture served and stored leaves the bar at 1, with the success close timer at 4000.
    EXPECT_EQ(dialog.ProgressBar().GetPos(), 1);
    EXPECT_EQ(dialog.Timers().Period(CDownloadProgressDlg::kTimerClose), 4000);
    EXPECT_FALSE(dialog.IsBusy());
}

TEST_F(ProgressWindowTest, SaverModeStaysHiddenAndReportsToTheMessageLine)
{
    Serve("list.xml", "<PICTURES><ENTRY/></PICTURES>");
    StartServer();
    RecordingReport messageLine;
    // Giving a report here selects saver mode instead of dialog mode.
    CDownloadProgressDlg window(nullptr, &messageLine);
    EXPECT_FALSE(window.IsDialogMode());
    window.StartUpdate();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        const auto lines = messageLine.Statuses();
        return !lines.empty() && lines.back() == "Did not find any new images" &&
               window.Timers().Period(CDownloadProgressDlg::kTimerClose) != -1;
    }));
    // A list with nothing new finishes with the 4000 close timer, and the window is never shown.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Timers().Period(CDownloadProgressDlg::kTimerClose), 4000);
    // Firing the close timer in saver mode leaves the window hidden.
    window.OnTimer(CDownloadProgressDlg::kTimerClose);
    EXPECT_FALSE(window.isVisible());
}
