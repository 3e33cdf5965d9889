/*
 * Checks how the two icon button kinds draw by grabbing each button into an RGB32 image and
 * measuring its pixels instead of comparing against reference pictures. Each test builds its
 * buttons inside the fixture's window through Make, which fixes a 140 x 26 geometry, turns off
 * text antialiasing and loads one icon. Show then makes the window active, since the focus and
 * hover checks depend on an active window. RedBox finds the icon by its strong red pixels, so a
 * press or a check can be verified as a one-pixel move. CountColour counts exact palette colours,
 * which tells plain, embossed and bordered looks apart.
 */
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "config/CIconButton.h"
#include "config/CThemedIconButton.h"
#include "platform/ResourcePicture.h"
#include "support/TestApplication.h"

namespace {

using config::CIconButton;
using config::CThemedIconButton;

// Icon id that Make gives every button; the tests expect red pixels from it in the icon area,
// which is what RedBox looks for.
constexpr int kWallpaperIcon = 317;

// The box of the pixels of `image` inside `area` that are strongly red: the red
// accents of the program's icons.
QRect RedBox(const QImage& image, const QRect& area)
{
    // Starts as a null rect; OR-ing in one-pixel rects grows it to the bounding box of all
    // matches, so an area with no red pixel yields an empty rect, which the tests read as "no
    // coloured icon drawn".
    QRect box;
    // Both bounds are inclusive because QRect's bottom() and right() are the last row and column
    // inside it: QRect(0, 0, 40, 26) covers y 0..25 and x 0..39.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only saturated red passes these thresholds, so a greyed icon, whose channels lie
            // close together, gives no match.
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Counts pixels whose QRgb equals that of `colour` exactly; exact equality works because Make
// turns off antialiasing, so text pixels carry the palette colour itself.
int CountColour(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return count;
}

// An active window holding one button of each kind, 140 x 26 pixels.
class IconButtonTest : public testing::Test {
protected:
    // The application object is made before any widget, as Qt requires; the window owns every
    // button parented to it and deletes them with itself.
    void SetUp() override
    {
        testsupport::Application();
        window = std::make_unique<QWidget>();
        window->resize(320, 80);
        // Holds the focus when the window becomes active, so no button starts focused.
        auto* focusHolder = new QLineEdit(window.get());
        // Placed at y 50..69, below the buttons' band of y 10..35, so it never shows up in a
        // button grab or under a mouse move.
        focusHolder->setGeometry(10, 50, 100, 20);
    }

    // Creates a button of kind T as a child of the window; all expected rects and mouse points in
    // the tests are worked out from the 140 x 26 size set here.
    template <typename T>
    T* Make(const QString& text, QStyle* style = nullptr)
    {
        auto* button = new T(text, window.get());
        if (style)
            button->setStyle(style);
        button->setGeometry(10, 10, 140, 26);
        // Plain pixels of the text colours, without antialiasing between them.
        QFont font = button->font();
        font.setStyleStrategy(QFont::NoAntialias);
        button->setFont(font);
        // Every button starts with an icon, so HasIcon is true until a test sets an id that does
        // not load.
        button->SetIcon(kWallpaperIcon);
        return button;
    }

    // Waits for the window to become active before a test looks at focus or hover.
    void Show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // grab() renders the widget as it would paint now; converting to RGB32 gives every grab one
    // format, so pixel() values and whole images can be compared.
    static QImage Look(QWidget* button) { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<QWidget> window;
    // Styles are created by name through QStyleFactory and owned by the fixture; a button only
    // uses one when a test passes it to Make.
    std::unique_ptr<QStyle> classic{QStyleFactory::create(QStringLiteral("Windows"))};
    std::unique_ptr<QStyle> themed{QStyleFactory::create(QStringLiteral("Fusion"))};
};

TEST_F(IconButtonTest, ProgramIconsAndAboutPictureAreCompiledIn)
{
    for (int id : {128, 312, 313, 315, 316, 317}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(platform::LoadResourceIcon(id).isNull());
    }
    EXPECT_FALSE(platform::LoadResourcePicture(327).isNull());
    // Id 9999 must not load, which is the case the next test relies on to clear a button's icon.
    EXPECT_TRUE(platform::LoadResourceIcon(9999).isNull());
}

TEST_F(IconButtonTest, UnknownIconLeavesTheButtonWithoutIcon)
{
    auto* button = Make<CIconButton>(QStringLiteral("&Preview"));
    EXPECT_TRUE(button->HasIcon());
    button->SetIcon(9999);
    EXPECT_FALSE(button->HasIcon());
    EXPECT_TRUE(button->IconRect(false).isNull());
    // Without an icon the text starts right at the border margin rather than after an icon.
    EXPECT_EQ(button->TextRect(false).left(), CIconButton::kBorderMargin);
}

TEST_F(IconButtonTest, IconAndTextSitAtTheMarginsAndOffsetsAndShiftWhilePressed)
{
    auto* button = Make<CIconButton>(QStringLiteral("&Preview"));
    button->SetIconOffset(5);
    button->SetTextOffset(5);
    // Worked numbers: icon x = 3 + offset 5 = 8, y = (26 - 16) / 2 = 5; the text starts at 3 + 16,
    // moves left by the text offset 5 to 14, and is 14 pixels narrower than the button.
    EXPECT_EQ(button->IconRect(false), QRect(3 + 5, 5, 16, 16));
    EXPECT_EQ(button->TextRect(false), QRect(3 + 16 - 5, 0, 140 - 14, 26));
    // Pressed, the icon moves one pixel right and down, from (8, 5) to (9, 6); the grabs below
    // check that the drawing follows the rect.
    EXPECT_EQ(button->IconRect(true), QRect(9, 6, 16, 16));
    Show();

    const QRect iconArea(0, 0, 40, 26);
    const QRect up = RedBox(Look(button), iconArea);
    button->setDown(true);
    const QRect down = RedBox(Look(button), iconArea);
    ASSERT_FALSE(up.isEmpty());
    // The whole red box moves by (1, 1), so the pressed look is a shift, not a redraw at another
    // size.
    EXPECT_EQ(down, up.translated(1, 1));
}

TEST_F(IconButtonTest, DisabledButtonGreysItsIconAndEmbossesItsText)
{
    auto* button = Make<CIconButton>(QStringLiteral("Velmora Ltd."));
    Show();
    const QRect iconArea(0, 0, 30, 26);
    const QRect textArea = button->TextRect(false).adjusted(16, 0, 0, 0);
    const QPalette colours = button->palette();

    const QImage enabled = Look(button);
    EXPECT_FALSE(RedBox(enabled, iconArea).isEmpty());
    // More than 10 exact ButtonText pixels counts as text drawn normally.
    EXPECT_GT(CountColour(enabled, textArea, colours.color(QPalette::ButtonText)), 10);

    button->setEnabled(false);
    const QImage disabled = Look(button);
    EXPECT_TRUE(RedBox(disabled, iconArea).isEmpty());
    // Disabled text must contain no ButtonText pixel but many of both the disabled Light and Dark
    // colours, which is the embossed look.
    EXPECT_EQ(CountColour(disabled, textArea, colours.color(QPalette::ButtonText)), 0);
    EXPECT_GT(CountColour(disabled, textArea, colours.color(QPalette::Disabled, QPalette::Light)), 10);
    EXPECT_GT(CountColour(disabled, textArea, colours.color(QPalette::Disabled, QPalette::Dark)), 10);
}

TEST_F(IconButtonTest, ThemedStyleShowsTheHotStateAndKeepsTheLookWithoutFlatFocus)
{
    // A themed button starts flat with flat focus; switching flat focus off first lets the grab
    // after setFocus show that focus alone changes nothing.
    auto* button = Make<CThemedIconButton>(QStringLiteral("&Settings..."), themed.get());
    EXPECT_TRUE(button->IsFlat());
    EXPECT_TRUE(button->IsFlatFocus());
    button->SetFlatFocus(false);
    Show();

    const QImage normal = Look(button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(Look(button), normal) << "no focus rectangle without flat focus";

    // (70, 13) is the middle of the 140 x 26 button in its own coordinates.
    QTest::mouseMove(button, QPoint(70, 13));
    EXPECT_TRUE(button->IsHovering());
    EXPECT_NE(Look(button), normal) << "the style's hot button";

    button->SetFlatFocus(true);
    // A point of the window outside the button ends hovering; the look still differs from the
    // first grab because flat focus is now on and draws the focus rectangle.
    QTest::mouseMove(window.get(), QPoint(300, 70));
    EXPECT_FALSE(button->IsHovering());
    EXPECT_NE(Look(button), normal) << "focus rectangle with flat focus";
}

TEST_F(IconButtonTest, ClassicStyleShowsARaisedBorderAndNoHover)
{
    auto* button = Make<CThemedIconButton>(QStringLiteral("&Settings..."), classic.get());
    EXPECT_FALSE(button->IsFlat());
    Show();
    const QPalette colours = button->palette();

    const QImage normal = Look(button);
    // Columns 0 and 1 are the outer and inner left edge, 139 and 138 the right ones; row 13 is
    // mid-height, clear of the corners.
    EXPECT_EQ(normal.pixel(0, 13), colours.color(QPalette::Light).rgb());
    EXPECT_EQ(normal.pixel(1, 13), colours.color(QPalette::Midlight).rgb());
    EXPECT_EQ(normal.pixel(139, 13), colours.color(QPalette::Shadow).rgb());
    EXPECT_EQ(normal.pixel(138, 13), colours.color(QPalette::Dark).rgb());

    QTest::mouseMove(button, QPoint(70, 13));
    // The classic style neither reports nor draws a hover state.
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Look(button), normal);

    // Focus: the black frame, the border inside it, the focus rectangle.
    button->setFocus();
    const QImage focused = Look(button);
    // With focus the outer column turns black and the Light edge moves one pixel inward.
    EXPECT_EQ(focused.pixel(0, 13), QColor(Qt::black).rgb());
    EXPECT_EQ(focused.pixel(1, 13), colours.color(QPalette::Light).rgb());
}

TEST_F(IconButtonTest, FlatButtonHoversOnlyWhenNoDragComesIn)
{
    auto* button = Make<CIconButton>(QStringLiteral("&Download images..."));
    Show();
    const QImage flat = Look(button);
    EXPECT_EQ(CountColour(flat, QRect(0, 0, 140, 1), button->palette().color(QPalette::Light)), 0)
        << "a flat button has no border at rest";

    // A move with the left button held, as a drag coming in from outside sends it, delivered
    // straight to the button; it must not start hovering.
    QMouseEvent drag(QEvent::MouseMove, QPointF(70, 13), button->mapToGlobal(QPointF(70, 13)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drag);
    EXPECT_FALSE(button->IsHovering());

    QTest::mouseMove(button, QPoint(70, 13));
    EXPECT_TRUE(button->IsHovering());
    // In the top row of 140 pixels, more than 100 Light pixels means the hover border has appeared
    // where the flat button at rest had none.
    EXPECT_GT(CountColour(Look(button), QRect(0, 0, 140, 1), button->palette().color(QPalette::Light)), 100);

    button->setEnabled(false);
    // Disabling ends hovering at once, without another mouse event.
    EXPECT_FALSE(button->IsHovering());
}

TEST_F(IconButtonTest, CheckableButtonToggleAndLooksPressedWhileChecked)
{
    auto* button = Make<CIconButton>(QStringLiteral("News"));
    button->setCheckable(true);
    Show();
    const QRect up = RedBox(Look(button), QRect(0, 0, 30, 26));
    // A click checks the button and focuses it; while merely checked, the icon keeps the same
    // one-pixel shift as when pressed.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(RedBox(Look(button), QRect(0, 0, 30, 26)), up.translated(1, 1));
}

}
