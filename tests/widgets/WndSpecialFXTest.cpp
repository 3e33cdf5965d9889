/*
 * Tests the window opening and closing effects of CWndSpecialFX against Environment values built
 * by Env rather than read from the system, so animation, fading, version class, colour depth,
 * window moving, opacity and reduced motion can be set per case. The fixture replaces the message
 * box with a hook that records each request, so error texts can be compared and no dialog waits
 * for input. VisibleRecorder samples the window's visible rectangle and size when it is shown and
 * every millisecond while visible; the tests read its first sample as the first frame of an
 * effect. Before each call the shared window is hidden or shown, and afterwards the tests check
 * the return value, visibility, geometry, mask and opacity.
 */
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/MessageBox.h"
#include "widgets/CWndSpecialFX.h"
#include "support/TestApplication.h"

namespace {

using widgets::CWndSpecialFX;

// bits defaults to 32; the other Environment fields (windowsMove, windowOpacity, motionReduced)
// keep their defaults unless a test sets them.
CWndSpecialFX::Environment Env(bool animation, bool fade, int versionClass, int bits = 32)
{
    CWndSpecialFX::Environment environment;
    environment.animationAllowed = animation;
    environment.fadeAllowed = fade;
    environment.versionClass = versionClass;
    environment.bitsPerPixel = bits;
    return environment;
}

// Records the part of a window that is on screen (its mask moved to its place,
// the whole window without a mask) and the window's size: when it is shown, and
// then every millisecond while it is visible.
class VisibleRecorder : public QObject {
public:
    explicit VisibleRecorder(QWidget* window) : m_window(window)
    {
        // The Show filter records the state at the moment the window appears, before the timer has
        // had a chance to fire.
        window->installEventFilter(this);
        m_timer.setInterval(1);
        // Samples only while the window is visible, so nothing is recorded after it is hidden.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_window->isVisible())
                Sample();
        });
        m_timer.start();
    }
    std::vector<QRect> visible;
    std::vector<QSize> sizes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            Sample();
        // Returning false lets the Show event reach the window as usual.
        return false;
    }

private:
    void Sample()
    {
        const QRect whole(QPoint(0, 0), m_window->size());
        // An empty mask means the whole window shows; otherwise the mask's bounding rectangle, in
        // window coordinates, is the visible part.
        const QRect part = m_window->mask().isEmpty() ? whole : m_window->mask().boundingRect();
        // Moves the part to the window's place. Example: a window at (200,150) with mask
        // (0,0,30,200) records (200,150,30,200).
        visible.push_back(part.translated(m_window->geometry().topLeft()));
        sizes.push_back(m_window->size());
    }

    QWidget* m_window;
    QTimer m_timer;
};

class WndSpecialFXTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every message box request is stored and answered Ok, so the code goes on as if the user
        // confirmed and tests can compare the texts.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
            messages.push_back(request);
            return platform::MessageResult::Ok;
        });
        window.setGeometry(200, 150, 300, 200);
    }
    // Clears the hook so later tests get the normal message box again.
    void TearDown() override { platform::SetMessageBoxHook({}); }

    // Declared before window so the application object exists before the QWidget member is
    // constructed; members are built in declaration order.
    QApplication& app = testsupport::Application();
    std::vector<platform::MessageBoxRequest> messages;
    QWidget window;
};

TEST_F(WndSpecialFXTest, CapabilitiesFollowTheVersionClassAndDepth)
{
    struct Case {
        int versionClass;
        int bits;
        bool animate, blend, layer, shadow;
    };
    // Per the table: class 2 animates nothing, class 3 to 5 animate but do not blend, class 6
    // blends and layers only at 32 bits (8 bits loses layering), and only class 7 adds shadows.
    const Case cases[] = {
        {2, 32, false, false, false, false},
        {3, 32, true, false, false, false},
        {5, 32, true, false, false, false},
        {6, 32, true, true, true, false},
        {6, 8, true, true, false, false},
        {7, 32, true, true, true, true},
    };
    for (const Case& c : cases) {
        CWndSpecialFX fx(Env(true, true, c.versionClass, c.bits));
        EXPECT_EQ(fx.CanAnimate(), c.animate) << c.versionClass;
        EXPECT_EQ(fx.CanBlend(), c.blend) << c.versionClass;
        EXPECT_EQ(fx.CanLayer(), c.layer) << c.versionClass << " " << c.bits;
        EXPECT_EQ(fx.CanShadow(), c.shadow) << c.versionClass;
    }
}

TEST_F(WndSpecialFXTest, NullWindowReturnsZero)
{
    CWndSpecialFX fx(Env(true, true, 7));
    // Both calls get a null window and must return 0 without raising a message box.
    EXPECT_EQ(fx.OpenWindow(nullptr, CWndSpecialFX::OW_CENTER, 0, true, false, false, 20, 10, 245), 0);
    EXPECT_EQ(fx.CloseWindow(nullptr, CWndSpecialFX::CW_BLEND, 0, false, false, 20, 245, 10), 0);
    EXPECT_TRUE(messages.empty());
}

// Effects the settings or the system do not allow just show or hide the window.
TEST_F(WndSpecialFXTest, UnavailableEffectsFallBackToShowingAndHiding)
{
    struct Case {
        const char* name;
        CWndSpecialFX::Environment environment;
        int effect;
        int direction;
        int expected;
    };
    // expected is the return value the fallback must give: 1 where a substitute effect ran (blend
    // in place of fade at 8 bits, or OW_NONE), 0 where the window was only shown.
    const Case opening[] = {
        {"centre without menu animation", Env(false, true, 7), CWndSpecialFX::OW_CENTER, 0, 0},
        {"horizontal on class 2", Env(true, true, 2), CWndSpecialFX::OW_HORIZONTAL, 1, 0},
        {"blend on Windows 98", Env(true, true, 3), CWndSpecialFX::OW_BLEND, 0, 0},
        {"blend on Windows 2000", Env(true, true, 6), CWndSpecialFX::OW_BLEND, 0, 1},
        {"blend without fading", Env(true, false, 7), CWndSpecialFX::OW_BLEND, 0, 0},
        {"alpha without layering", Env(true, true, 6, 8), CWndSpecialFX::OW_ALPHA, 0, 0},
        {"fade without layering blends", Env(true, true, 6, 8), CWndSpecialFX::OW_FADE, 0, 1},
        {"fade on class 5", Env(true, true, 5), CWndSpecialFX::OW_FADE, 0, 0},
        {"none", Env(false, false, 0), CWndSpecialFX::OW_NONE, 0, 1},
    };
    for (const Case& c : opening) {
        SCOPED_TRACE(c.name);
        window.hide();
        CWndSpecialFX fx(c.environment);
        EXPECT_EQ(fx.OpenWindow(&window, c.effect, c.direction, false, false, false, 20, 10, 245), c.expected);
        EXPECT_EQ(fx.LastResult(), c.expected);
        EXPECT_TRUE(window.isVisible());
        // Whatever fallback ran, the window ends fully opaque.
        EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    }
    const Case closing[] = {
        {"centre without menu animation", Env(false, true, 7), CWndSpecialFX::CW_CENTER, 0, 0},
        {"blend on Windows 98", Env(true, true, 3), CWndSpecialFX::CW_BLEND, 0, 0},
        {"fade without layering blends", Env(true, true, 6, 8), CWndSpecialFX::CW_FADE, 0, 1},
        {"fade on class 5 hides", Env(true, true, 5), CWndSpecialFX::CW_FADE, 0, 0},
        {"none", Env(false, false, 0), CWndSpecialFX::CW_NONE, 0, 1},
    };
    for (const Case& c : closing) {
        SCOPED_TRACE(c.name);
        window.show();
        CWndSpecialFX fx(c.environment);
        EXPECT_EQ(fx.CloseWindow(&window, c.effect, c.direction, false, false, 20, 245, 10), c.expected);
        EXPECT_FALSE(window.isVisible());
        EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(WndSpecialFXTest, BadDirectionsAndEffectsShowTheErrorTextAndLeaveTheWindow)
{
    struct Case {
        bool open;
        int effect;
        int direction;
        const char* text;
    };
    // Effects are passed as raw numbers so out-of-range values reach the checks; each case names
    // the exact text that the single message box must carry.
    const Case cases[] = {
        {true, 1, 3, "CWndSpecialFX::OpenWindow( )\nEffect: OW_HORIZONTAL\n\nNo proper direction defined..."},
        {true, 2, 1, "CWndSpecialFX::OpenWindow( )\nEffect: OW_VERTICAL\n\nNo proper direction defined..."},
        {true, 3, 4, "CWndSpecialFX::OpenWindow( )\nEffect: OW_DIAGONAL\n\nNo proper start corner defined..."},
        {true, 8, 0, "CWndSpecialFX::OpenWindow( )\n\nNo proper effect defined..."},
        {false, 1, 0, "CWndSpecialFX::CloseWindow( )\nEffect: CW_HORIZONTAL\n\nNo proper direction defined..."},
        {false, 2, 9, "CWndSpecialFX::CloseWindow( )\nEffect: CW_VERTICAL\n\nNo proper direction defined..."},
        {false, 3, 2, "CWndSpecialFX::CloseWindow( )\nEffect: CW_DIAGONAL\n\nNo proper start corner defined..."},
        {false, 7, 0, "CWndSpecialFX::CloseWindow( )\n\nNo proper effect defined..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        if (c.open)
            window.hide();
        else
            window.show();
        const QRect before = window.geometry();
        CWndSpecialFX fx(Env(true, true, 7));
        const int result = c.open ? fx.OpenWindow(&window, c.effect, c.direction, false, false, false, 20, 10, 245)
                                  : fx.CloseWindow(&window, c.effect, c.direction, false, false, 20, 245, 10);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].caption, "Error:");
        EXPECT_EQ(messages[0].icon, app::MessageIcon::Stop);
        // A rejected effect leaves the window as it was: still hidden for an opening, still shown
        // for a closing, and at the same geometry.
        EXPECT_EQ(window.isVisible(), !c.open);
        EXPECT_EQ(window.geometry(), before);
    }
}

// Rolling shows the window from its starting edge; sliding moves it in from
// beside its place; both end at the window's own geometry.
TEST_F(WndSpecialFXTest, SideAndCornerEffectsRevealTheWindow)
{
    struct Case {
        int effect;
        int direction;
        bool slide;
        // Checks the first recorded frame against the final geometry. Rolling cases must start at
        // the edge or corner named by the direction and be narrower or shorter; the slide case
        // keeps full size but starts left of its place; the centre case starts inside and under
        // half the width.
        bool (*firstFrameOk)(const QRect& first, const QRect& full);
    };
    const Case cases[] = {
        {CWndSpecialFX::OW_HORIZONTAL, 1, false,
         [](const QRect& f, const QRect& full) { return f.left() == full.left() && f.width() < full.width(); }},
        {CWndSpecialFX::OW_HORIZONTAL, 2, false,
         [](const QRect& f, const QRect& full) { return f.right() == full.right() && f.width() < full.width(); }},
        {CWndSpecialFX::OW_VERTICAL, 4, false,
         [](const QRect& f, const QRect& full) { return f.bottom() == full.bottom() && f.height() < full.height(); }},
        {CWndSpecialFX::OW_DIAGONAL, 8, false,
         [](const QRect& f, const QRect& full) { return f.bottomRight() == full.bottomRight() && f.width() < full.width(); }},
        {CWndSpecialFX::OW_HORIZONTAL, 1, true,
         [](const QRect& f, const QRect& full) { return f.size() == full.size() && f.left() < full.left(); }},
        {CWndSpecialFX::OW_CENTER, 0, false,
         [](const QRect& f, const QRect& full) { return full.contains(f) && f.width() < full.width() / 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " direction " << c.direction);
        window.hide();
        // The geometry before opening is the target every effect must end at.
        const QRect full = window.geometry();
        VisibleRecorder recorder(&window);
        CWndSpecialFX fx(Env(true, true, 7));
        // Runs for 100 with shadow and force off; slide comes from the case.
        EXPECT_EQ(fx.OpenWindow(&window, c.effect, c.direction, false, false, c.slide, 100, 10, 245), 1);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), full);
        EXPECT_TRUE(window.mask().isEmpty());
        ASSERT_FALSE(recorder.visible.empty());
        const QRect first = recorder.visible.front();
        EXPECT_TRUE(c.firstFrameOk(first, full))
            << "first frame " << first.x() << "," << first.y() << " " << first.width() << "x" << first.height();

        // Closing runs the same motion out and leaves the geometry for the next opening.
        EXPECT_EQ(fx.CloseWindow(&window, c.effect, c.direction, false, c.slide, 60, 245, 10), 1);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.geometry(), full);
        EXPECT_TRUE(window.mask().isEmpty());
    }
}

// Where the compositor places windows and sets no opacity (Wayland), a slide
// keeps the window at its size and place all through (it reveals it in place),
// and blending and fading show or hide plainly without touching the opacity.
TEST_F(WndSpecialFXTest, WithoutMovingWindowsOrOpacityNothingMovesOrFades)
{
    CWndSpecialFX::Environment environment = Env(true, true, 7);
    // Without moving windows or opacity, even class 7 reports no blending or layering, as the two
    // checks after this show.
    environment.windowsMove = false;
    environment.windowOpacity = false;
    CWndSpecialFX fx(environment);
    EXPECT_FALSE(fx.CanBlend());
    EXPECT_FALSE(fx.CanLayer());

    window.hide();
    const QRect full = window.geometry();
    {
        VisibleRecorder recorder(&window);
        // A sliding open and close: every recorded size must stay the full size, so the reveal
        // works through the mask alone.
        EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_HORIZONTAL, 1, false, false, true, 100, 10, 245), 1);
        EXPECT_EQ(fx.CloseWindow(&window, CWndSpecialFX::CW_HORIZONTAL, 1, false, true, 60, 245, 10), 1);
        ASSERT_FALSE(recorder.sizes.empty());
        for (const QSize& size : recorder.sizes)
            EXPECT_EQ(size, full.size());
        // Revealed through the mask: the first frame is a part of the window.
        EXPECT_LT(recorder.visible.front().width(), full.width());
        EXPECT_EQ(window.geometry(), full);
    }

    struct Case {
        int effect;
        bool open;
    };
    // Blend, fade and alpha, opening and closing, must all return 0 here, only switch visibility
    // and leave opacity at 1.0 with no fade left running.
    const Case cases[] = {
        {CWndSpecialFX::OW_BLEND, true}, {CWndSpecialFX::OW_FADE, true}, {CWndSpecialFX::OW_ALPHA, true},
        {CWndSpecialFX::CW_BLEND, false}, {CWndSpecialFX::CW_FADE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open " : "close ") << c.effect);
        window.setVisible(!c.open);
        const int result = c.open ? fx.OpenWindow(&window, c.effect, 0, false, false, false, 60, 10, 245)
                                  : fx.CloseWindow(&window, c.effect, 0, false, false, 60, 245, 10);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(window.isVisible(), c.open);
        EXPECT_FALSE(fx.OpeningFadeRunning());
        EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    }
    EXPECT_TRUE(messages.empty());
}

// A dialog of the configuration UI opens with its layout's size where a dialog
// shows itself, centred on its parent, and keeps its fixed or minimum size all
// through the effect.
TEST_F(WndSpecialFXTest, RealDialogsOpenCentredOnTheirParentAtTheirOwnSize)
{
    struct Case {
        const char* name;
        int effect;
        int direction;
        bool fixedByLayout; // else a fixed size set by the program
    };
    const Case cases[] = {
        {"centre, fixed size", CWndSpecialFX::OW_CENTER, 0, false},
        {"diagonal, layout's fixed size", CWndSpecialFX::OW_DIAGONAL, CWndSpecialFX::FROM_TOP_LEFT, true},
        {"horizontal, layout's fixed size", CWndSpecialFX::OW_HORIZONTAL, CWndSpecialFX::RIGHT_TO_LEFT, true},
    };
    QWidget parent;
    parent.setGeometry(100, 80, 560, 420);
    parent.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(&parent);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Where the saver keeps its pictures:")));
        layout->addWidget(new QLineEdit());
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        // Two ways a dialog gets a fixed size: the layout's SetFixedSize constraint, or an
        // explicit setFixedSize.
        if (c.fixedByLayout)
            layout->setSizeConstraint(QLayout::SetFixedSize);
        else
            dialog.setFixedSize(300, 200);

        VisibleRecorder recorder(&dialog);
        CWndSpecialFX fx(Env(true, true, 7));
        EXPECT_EQ(fx.OpenWindow(&dialog, c.effect, c.direction, false, false, false, 100, 10, 245), 1);

        // The size the dialog must have: the layout's total size hint when the layout fixes it,
        // else 300 x 200.
        const QSize own = c.fixedByLayout ? layout->totalSizeHint() : QSize(300, 200);
        EXPECT_EQ(dialog.size(), own);
        // Centred on the parent within 2 pixels in Manhattan distance, which allows for rounding
        // when the size difference is odd.
        EXPECT_LE((dialog.geometry().center() - parent.geometry().center()).manhattanLength(), 2);
        EXPECT_TRUE(dialog.mask().isEmpty());
        ASSERT_FALSE(recorder.sizes.empty());
        for (const QSize& size : recorder.sizes)
            EXPECT_EQ(size, own);
        // The effect showed a part first, then the whole dialog in its place.
        EXPECT_LT(recorder.visible.front().width(), own.width() / 2);
        // The first frame was under half the width and lies inside the dialog's final geometry.
        EXPECT_TRUE(dialog.geometry().contains(recorder.visible.front()));
    }
}

TEST_F(WndSpecialFXTest, ForceAllowsOneCallAndShadowIsRemembered)
{
    CWndSpecialFX fx(Env(false, false, 7));
    window.hide();
    // With animation and fading both off, the forced call still runs the centre effect (1) and
    // adds a shadow, since the fourth argument is true.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_CENTER, 0, true, true, false, 20, 10, 245), 1);
    EXPECT_TRUE(fx.ShadowAdded());
    // The unforced closing falls back to hiding (0) and the shadow flag goes off with it.
    EXPECT_EQ(fx.CloseWindow(&window, CWndSpecialFX::CW_BLEND, 0, false, false, 20, 245, 10), 0);
    EXPECT_FALSE(fx.ShadowAdded());
    EXPECT_FALSE(window.isVisible());
    // The forced flags were switched off again.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_CENTER, 0, false, false, false, 20, 10, 245), 0);
    // The next unforced opening returns 0 and only shows the window, so forcing lasts for one
    // call.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WndSpecialFXTest, AlphaAndFadesSetTheOpacity)
{
    CWndSpecialFX fx(Env(true, true, 7));
    // OW_ALPHA sets the opacity straight to the last argument over 255: 128 gives about 0.502.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_ALPHA, 0, false, false, false, 20, 10, 128), 1);
    EXPECT_NEAR(window.windowOpacity(), 128 / 255.0, 0.01);
    window.hide();

    auto fadeEnded = [&] { return !fx.OpeningFadeRunning(); };
    // The fade steps from a timer after the call returns, so SpinUntil runs the event loop until
    // it ends at 245/255.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 40, 10, 245), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(testsupport::SpinUntil(fadeEnded));
    EXPECT_NEAR(window.windowOpacity(), 245 / 255.0, 0.01);

    // Equal alphas (no steps) and a zero duration must neither divide by zero nor hang.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 40, 100, 100), 1);
    // From 100 to 100 there are no steps; the fade must still end and leave opacity at 100/255.
    EXPECT_TRUE(testsupport::SpinUntil(fadeEnded));
    EXPECT_NEAR(window.windowOpacity(), 100 / 255.0, 0.01);
    // Zero duration from 0 to 255 must still finish, at full opacity.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 0, 0, 255), 1);
    EXPECT_TRUE(testsupport::SpinUntil(fadeEnded));
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    // A falling opening fade just shows the window transparent.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 40, 200, 100), 1);
    // A fade from 200 down to 100 on opening leaves the window at opacity 0.
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);

    // The closing fade hides the window and restores full opacity for the next showing.
    EXPECT_EQ(fx.CloseWindow(&window, CWndSpecialFX::CW_FADE, 0, false, false, 40, 245, 10), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

// The opening fade steps from its timer: the call returns at once, and input
// waiting for other windows is not handled inside it.
TEST_F(WndSpecialFXTest, OpeningFadeRunsFromItsTimerWithoutHandlingInputInsideTheCall)
{
    // Counts clicks, and notes whether any click arrived while insideCall was set, that is, during
    // OpenWindow.
    struct ClickRecorder : QWidget {
        bool insideCall = false;
        bool clickedInsideCall = false;
        int clicks = 0;
        void mousePressEvent(QMouseEvent*) override
        {
            ++clicks;
            clickedInsideCall = clickedInsideCall || insideCall;
        }
    } other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    // Posted before the call, so the press waits in the queue; if OpenWindow ran the event loop,
    // the click would be delivered inside the call.
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));

    CWndSpecialFX fx(Env(true, true, 7));
    window.hide();
    other.insideCall = true;
    // A 200 ms fade from 0 to 255: the call returns at once, with the fade running and the window
    // still below half opacity.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 200, 0, 255), 1);
    other.insideCall = false;
    EXPECT_FALSE(other.clickedInsideCall);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(fx.OpeningFadeRunning());
    EXPECT_LT(window.windowOpacity(), 0.5);

    // Spinning the loop lets the fade end and delivers the queued click, exactly once.
    EXPECT_TRUE(testsupport::SpinUntil([&] { return !fx.OpeningFadeRunning(); }));
    EXPECT_EQ(other.clicks, 1);
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
}

TEST_F(WndSpecialFXTest, ClosingOrACloseRequestEndsARunningOpeningFade)
{
    CWndSpecialFX fx(Env(true, true, 7));
    window.hide();
    // A 2000 ms fade, interrupted after about 30 ms of spinning.
    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 2000, 0, 255), 1);
    testsupport::SpinFor(30);
    // The closing fade must stop the running opening fade at once.
    EXPECT_EQ(fx.CloseWindow(&window, CWndSpecialFX::CW_FADE, 0, false, false, 10, 245, 10), 1);
    EXPECT_FALSE(fx.OpeningFadeRunning());
    // The 10 ms closing fade hides the window asynchronously, so the test waits for it.
    testsupport::SpinUntil([this] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);

    EXPECT_EQ(fx.OpenWindow(&window, CWndSpecialFX::OW_FADE, 0, false, false, false, 2000, 0, 255), 1);
    testsupport::SpinFor(30);
    // A close request on the window must also end a running opening fade.
    window.close();
    testsupport::SpinUntil([&fx] { return !fx.OpeningFadeRunning(); });
    EXPECT_FALSE(fx.OpeningFadeRunning());
    EXPECT_FALSE(window.isVisible());
}

}

// With motion reduced every effect, forced or not, only shows or hides the
// window: no mask, no movement, full opacity, no fade left running.
TEST_F(WndSpecialFXTest, ReducedMotionShowsAndHidesPlainlyEvenWhenForced)
{
    struct Case {
        int effect;
        int direction;
    };
    const Case opening[] = {
        {CWndSpecialFX::OW_HORIZONTAL, CWndSpecialFX::LEFT_TO_RIGHT},
        {CWndSpecialFX::OW_VERTICAL, CWndSpecialFX::TOP_TO_BOTTOM},
        {CWndSpecialFX::OW_DIAGONAL, CWndSpecialFX::FROM_TOP_LEFT},
        {CWndSpecialFX::OW_CENTER, 0},
        {CWndSpecialFX::OW_BLEND, 0},
        {CWndSpecialFX::OW_ALPHA, 0},
        {CWndSpecialFX::OW_FADE, 0},
    };
    const Case closing[] = {
        {CWndSpecialFX::CW_HORIZONTAL, CWndSpecialFX::RIGHT_TO_LEFT},
        {CWndSpecialFX::CW_VERTICAL, CWndSpecialFX::BOTTOM_TO_TOP},
        {CWndSpecialFX::CW_DIAGONAL, CWndSpecialFX::FROM_BOTTOM_RIGHT},
        {CWndSpecialFX::CW_CENTER, 0},
        {CWndSpecialFX::CW_BLEND, 0},
        {CWndSpecialFX::CW_FADE, 0},
    };
    CWndSpecialFX::Environment reduced = Env(true, true, 7);
    // motionReduced on a class 7 environment that would otherwise allow every effect.
    reduced.motionReduced = true;
    const QRect place = window.geometry();
    // Each effect runs once unforced and once forced; forcing must not get past reduced motion.
    for (const bool force : {false, true}) {
        for (const Case& c : opening) {
            SCOPED_TRACE(testing::Message() << "open " << c.effect << (force ? " forced" : ""));
            window.hide();
            CWndSpecialFX fx(reduced);
            VisibleRecorder recorder(&window);
            // Slide on, duration 200, alpha 10 to 128; the call must still return 0 and only show
            // the window.
            EXPECT_EQ(fx.OpenWindow(&window, c.effect, c.direction, false, force, true, 200, 10, 128), 0);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(fx.OpeningFadeRunning());
            EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
            ASSERT_FALSE(recorder.visible.empty());
            // The first sample already covers the whole window at its place, so no partial frame
            // appeared.
            EXPECT_EQ(recorder.visible.front(), place); // whole and in place from the first moment
        }
        for (const Case& c : closing) {
            SCOPED_TRACE(testing::Message() << "close " << c.effect << (force ? " forced" : ""));
            window.show();
            CWndSpecialFX fx(reduced);
            EXPECT_EQ(fx.CloseWindow(&window, c.effect, c.direction, force, true, 200, 245, 10), 0);
            EXPECT_FALSE(window.isVisible());
            EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
            EXPECT_EQ(window.geometry(), place);
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The object built from the system reads the program's setting.
TEST_F(WndSpecialFXTest, TheSystemEnvironmentFollowsTheReduceMotionSetting)
{
    // 1 makes the default-built object treat motion as reduced, so even a forced centre effect
    // returns 0.
    app::CSettingsStore::Write(app::Settings::iReduceMotion, 1);
    window.hide();
    EXPECT_EQ(CWndSpecialFX().OpenWindow(&window, CWndSpecialFX::OW_CENTER, 0, false, true, false, 20, 10, 245), 0);
    // 2 makes the default-built object allow the forced centre effect, which returns 1.
    app::CSettingsStore::Write(app::Settings::iReduceMotion, 2);
    window.hide();
    EXPECT_EQ(CWndSpecialFX().OpenWindow(&window, CWndSpecialFX::OW_CENTER, 0, false, true, false, 20, 10, 245), 1);
    // Writes 0 back so the stored setting does not carry into later tests.
    app::CSettingsStore::Write(app::Settings::iReduceMotion, 0);
}
