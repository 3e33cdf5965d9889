/*
 * Tests config::CHyperLink, a label that opens an address, and CHyperLinkThread, whose running
 * openings are counted by RunningCount and whose failures end in a message box. The fixture routes
 * http addresses through QDesktopServices to UrlRecorder and hooks message boxes into boxes. It
 * then builds links in a parent window beside a line edit that can take the focus away.
 * WaitForLinks spins until no opening runs, so each test reads the results only after all openings
 * end. The cases cover colours, flags, self-sizing, tooltips, failure texts and a parameter
 * program.
 */
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "config/CHyperLink.h"
#include "config/CHyperLinkThread.h"
#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

// Sees the addresses the desktop is asked to open; called on the link's thread.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Returns a copy taken under the lock, since Open may append from another thread at the same
    // time.
    std::vector<QString> Opened()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_opened;
    }

    // A desktop that takes its time to hand the address on.
    void SetDelay(std::chrono::milliseconds delay) { m_delay = delay; }

public slots:
    // The slot has to be named Open because setUrlHandler is given that name. The sleep comes
    // before the lock, so Opened is not blocked during the delay.
    void Open(const QUrl& url)
    {
        std::this_thread::sleep_for(m_delay);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opened.push_back(url.toString());
    }

private:
    std::mutex m_mutex;
    std::vector<QString> m_opened;
    // Tests set the delay before any click, so Open reads a fixed value.
    std::chrono::milliseconds m_delay{0};
};

namespace {

using config::CHyperLink;
using config::CHyperLinkThread;

// Lets the started openings end and their messages arrive.
void WaitForLinks()
{
    // Once the count is zero, every opening has ended; processEvents then lets their messages
    // reach the hook.
    testsupport::SpinUntil([] { return CHyperLinkThread::RunningCount() == 0; });
    QCoreApplication::processEvents();
}

class HyperLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // setUrlHandler sends every http URL given to QDesktopServices::openUrl to recorder's Open
        // slot, so no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "Open");
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return platform::MessageResult::Ok;
        });
        window = std::make_unique<QWidget>();
        window->resize(300, 120);
        // The parent window owns the line edit, which gives tests somewhere to move the focus.
        other = new QLineEdit(window.get());
        other->setGeometry(10, 80, 100, 20);
    }

    void TearDown() override
    {
        // Openings have to end before the hook and handler are removed and before recorder and
        // boxes are destroyed, since a late one would use them.
        WaitForLinks();
        platform::SetMessageBoxHook({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    CHyperLink* Make(const QString& text, const QString& address = {}, unsigned flags = CHyperLink::kDefaultFlags)
    {
        // window owns the link, so tests delete it only when deletion is what they check.
        auto* link = new CHyperLink(text, window.get());
        link->setGeometry(10, 10, 200, 30);
        link->SetURL(address);
        link->SetFlags(flags);
        // Attach comes after text, address and flags are set; the sizing test shows that it
        // shrinks the label to its text.
        link->Attach();
        return link;
    }

    void Show()
    {
        window->show();
        window->activateWindow();
        // Focus and hover checks need an active window. Giving the line edit the focus means each
        // link starts without the focus colour.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        other->setFocus();
    }

    UrlRecorder recorder;
    std::vector<platform::MessageBoxRequest> boxes;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
};

TEST_F(HyperLinkTest, LinkWithoutAddressOpensItsText)
{
    // With no address set, the link's text becomes both its URL and its tooltip.
    CHyperLink* link = Make(QStringLiteral("http://www.zandoro.example/news"));
    EXPECT_EQ(link->GetURL(), QStringLiteral("http://www.zandoro.example/news"));
    EXPECT_EQ(link->toolTip(), link->GetURL());
    Show();
    QTest::mouseClick(link, Qt::LeftButton);
    WaitForLinks();
    ASSERT_EQ(recorder.Opened().size(), 1u);
    EXPECT_EQ(recorder.Opened()[0], QStringLiteral("http://www.zandoro.example/news"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HyperLinkTest, LinkGoesOnlyAfterItsOpeningHasEnded)
{
    recorder.SetDelay(std::chrono::milliseconds(300));
    CHyperLink* link = Make(QStringLiteral("Zandoro"), QStringLiteral("http://www.zandoro.example/"));
    Show();
    QTest::mouseClick(link, Qt::LeftButton);
    // Deleting the link right after the click has to wait out the 300 ms opening; the checks show
    // nothing is still running and the address was opened once.
    delete link;
    EXPECT_EQ(CHyperLinkThread::RunningCount(), 0);
    EXPECT_EQ(recorder.Opened().size(), 1u);
}

TEST_F(HyperLinkTest, LinkWithoutTextShowsItsAddress)
{
    CHyperLink* link = Make(QString(), QStringLiteral("http://www.velmora.example/"));
    EXPECT_EQ(link->text(), QStringLiteral("http://www.velmora.example/"));
}

TEST_F(HyperLinkTest, ClickTurnsTheLinkTealUntilTheFocusMovesAndSpaceOpensItAgain)
{
    CHyperLink* link = Make(QStringLiteral("Velmora Ltd."), QStringLiteral("http://www.velmora.example/"));
    Show();
    EXPECT_EQ(link->LinkColour().rgb(), CHyperLink::kNormalColour);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    // A click both opens the address and gives the link the focus, turning it to the focus colour
    // in its palette too.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(link->hasFocus());
    EXPECT_EQ(link->LinkColour().rgb(), CHyperLink::kFocusColour);
    EXPECT_EQ(link->palette().color(QPalette::WindowText).rgb(), CHyperLink::kFocusColour);

    // Space on the focused link opens the address again, giving a second recorded URL after the
    // click's.
    QTest::keyClick(link, Qt::Key_Space);
    WaitForLinks();
    EXPECT_EQ(recorder.Opened().size(), 2u);

    // Moving the focus away restores the normal colour.
    other->setFocus();
    EXPECT_EQ(link->LinkColour().rgb(), CHyperLink::kNormalColour);
}

TEST_F(HyperLinkTest, HoverColourOnlyWithItsFlag)
{
    CHyperLink* plain = Make(QStringLiteral("plain"), QStringLiteral("http://a.example/"));
    CHyperLink* hover = Make(QStringLiteral("hover"), QStringLiteral("http://b.example/"),
                             CHyperLink::kDefaultFlags | CHyperLink::HoverColour);
    hover->move(10, 45);
    Show();
    // Both links track hovering, but only the one with HoverColour changes colour; the move to a
    // blank corner of the window ends the hover.
    QTest::mouseMove(plain, QPoint(3, 3));
    EXPECT_TRUE(plain->IsHovering());
    EXPECT_EQ(plain->LinkColour().rgb(), CHyperLink::kNormalColour);

    QTest::mouseMove(hover, QPoint(3, 3));
    EXPECT_FALSE(plain->IsHovering());
    EXPECT_EQ(hover->LinkColour().rgb(), CHyperLink::kHoverColour);
    QTest::mouseMove(window.get(), QPoint(290, 110));
    EXPECT_EQ(hover->LinkColour().rgb(), CHyperLink::kNormalColour);
}

TEST_F(HyperLinkTest, FlagsDecideWhenTheLinkOpensAndWhetherItTakesTheFocus)
{
    // These flags replace the defaults entirely, so this link opens on press, shows no hand cursor
    // and ignores focus colouring.
    CHyperLink* onDown = Make(QStringLiteral("down"), QStringLiteral("http://down.example/"),
                              CHyperLink::Underline | CHyperLink::OpenOnButtonDown | CHyperLink::NoFocusColour
                                  | CHyperLink::NoHandCursor);
    Show();
    EXPECT_NE(onDown->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(onDown, Qt::LeftButton);
    WaitForLinks();
    EXPECT_EQ(recorder.Opened().size(), 1u);
    QTest::mouseRelease(onDown, Qt::LeftButton);
    WaitForLinks();
    // The press alone opened the address; the release adds nothing.
    EXPECT_EQ(recorder.Opened().size(), 1u) << "opened on button-down only";
    EXPECT_FALSE(onDown->hasFocus());
    // HasFocusFlag stays true even though the link never took the focus.
    EXPECT_TRUE(onDown->HasFocusFlag());
    EXPECT_EQ(onDown->LinkColour().rgb(), CHyperLink::kNormalColour);
}

TEST_F(HyperLinkTest, SizesItselfToItsTextKeepingTheAlignedEdge)
{
    // Which edge of the original box has to survive the resize.
    enum class Kept { Left, Right, Centre };
    struct Case {
        const char* name;
        Qt::Alignment align;
        Kept kept;
        bool keepVerticalCentre;
    };
    const Case cases[] = {
        {"left", Qt::AlignLeft | Qt::AlignTop, Kept::Left, false},
        {"right", Qt::AlignRight | Qt::AlignTop, Kept::Right, false},
        {"centre", Qt::AlignHCenter | Qt::AlignTop, Kept::Centre, false},
        {"vertical centre", Qt::AlignLeft | Qt::AlignVCenter, Kept::Left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* link = new CHyperLink(QStringLiteral("Zandoro"), window.get());
        const QRect before(20, 10, 200, 40);
        link->setGeometry(before);
        link->setAlignment(c.align);
        link->Attach();
        // Flags 0 measure the text on one line; Attach should shrink the 200x40 box to exactly
        // this size.
        const QSize text = QFontMetrics(link->font()).size(0, QStringLiteral("Zandoro"));
        const QRect after = link->geometry();
        EXPECT_EQ(after.size(), text);
        switch (c.kept) {
        case Kept::Left:
            EXPECT_EQ(after.left(), before.left());
            break;
        case Kept::Right:
            EXPECT_EQ(after.right(), before.right());
            break;
        case Kept::Centre:
            // One pixel of slack is allowed for rounding. The box's centre x is (20+219)/2 = 119,
            // and halving an odd width difference can land one off.
            EXPECT_NEAR(after.center().x(), before.center().x(), 1);
            break;
        }
        if (c.keepVerticalCentre) {
            // Before the resize, the centre y is (10+49)/2 = 29.
            EXPECT_NEAR(after.center().y(), before.center().y(), 1);
        } else {
            EXPECT_EQ(after.top(), before.top());
        }
        delete link;
    }
}

TEST_F(HyperLinkTest, SetUrlReturnsThePreviousAddressAndUpdatesTheTooltip)
{
    CHyperLink* link = Make(QStringLiteral("Zandoro"), QStringLiteral("http://one.example/"));
    // SetURL returns the address it replaces, updates the tooltip and leaves an existing text
    // alone.
    EXPECT_EQ(link->SetURL(QStringLiteral("http://two.example/")), QStringLiteral("http://one.example/"));
    EXPECT_EQ(link->toolTip(), QStringLiteral("http://two.example/"));
    EXPECT_EQ(link->text(), QStringLiteral("Zandoro"));
}

TEST_F(HyperLinkTest, FailureShowsCantOpenLinkWithTheReason)
{
    testsupport::TempDir dir;
    struct Case {
        QString address;
        std::string reason;
    };
    // An unknown scheme, a missing file, a file in a missing folder and an empty address each have
    // to raise exactly one box.
    const Case cases[] = {
        {QStringLiteral("zandoro-nothing:opens-this"), "There is no application associated\nwith the given filename extension."},
        {QString::fromStdString(dir.file("missing.html")), "The specified file was not found."},
        {QString::fromStdString(dir.file("no-folder/missing.html")), "The specified path was not found."},
        {QString(), "The specified file was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        boxes.clear();
        CHyperLinkThread thread;
        thread.SetAddress(c.address);
        // Start is static and takes the thread object; WaitForLinks then waits for it to finish
        // and its box to arrive.
        CHyperLinkThread::Start(thread);
        WaitForLinks();
        ASSERT_EQ(boxes.size(), 1u);
        // The reason follows a fixed heading and a blank line.
        EXPECT_EQ(boxes[0].text, "Can't open link:\n\n" + c.reason);
        EXPECT_EQ(boxes[0].icon, app::MessageIcon::Exclamation);
    }
}

TEST_F(HyperLinkTest, EveryShellResultHasItsReason)
{
    struct Case {
        int result;
        const char* reason;
    };
    // Numbers without their own text fall back to "Unknown Error (n) occurred.", as 7 and -1 show.
    const Case cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {32, "The specified dynamic-link library was not found."},
        {7, "Unknown Error (7) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::OpenFailureReason(c.result), c.reason) << c.result;
}

TEST_F(HyperLinkTest, ParameterProgramGetsTheAddress)
{
    testsupport::TempDir dir;
    const std::string out = dir.file("argument");
    const std::string script = dir.file("opener.sh");
    // The script writes its first argument into out, so reading out shows what address the program
    // was given.
    testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + "'\n");
    // 0700 makes the script executable for its owner.
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);

    CHyperLinkThread thread;
    thread.SetAddress(QStringLiteral("http://www.zandoro.example/"));
    thread.SetParameter(QString::fromStdString(script));
    // Run is called directly on the test's thread and returns the open result code.
    EXPECT_EQ(thread.Run(), platform::kOpenSucceeded);
    // The test waits until out has content before comparing it.
    testsupport::SpinUntil([&out] { return !testsupport::ReadFile(out).empty(); });
    EXPECT_EQ(testsupport::ReadFile(out), "http://www.zandoro.example/");

    thread.SetParameter(QString::fromStdString(dir.file("no-such-program")));
    // A parameter naming no existing program makes Run return kOpenFileNotFound.
    EXPECT_EQ(thread.Run(), platform::kOpenFileNotFound);
}

}

#include "HyperLinkTest.moc"
