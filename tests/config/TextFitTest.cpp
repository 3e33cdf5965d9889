// Every label and button of the configuration dialog and of the settings pages
// shows its whole text, in English and in German, and no text runs into another
// control: the layout comes from another font and was made for English.
#include <cstdlib>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "app/AppContext.h"
#include "config/CIconButton.h"
#include "config/CPropertyPage.h"
#include "config/CPropertySheetOptions.h"
#include "config/CZandoroPVDlg.h"
#include "support/TempDir.h"

namespace {

// Where a control draws its text, in its parent's coordinates; null for controls
// without text of their own.
QRect TextExtent(const QWidget* control)
{
    const QRect box = control->geometry();
    if (const auto* button = qobject_cast<const config::CIconButton*>(control)) {
        // The text starts behind the icon at the latest and keeps off the right edge.
        const QRect icon = button->IconRect(false);
        const int left = icon.isNull() ? config::CIconButton::kBorderMargin : icon.right() + 2;
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        return QRect(box.topLeft(), QSize(left + text + config::CIconButton::kBorderMargin, box.height()));
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        // The style's minimum width says nothing about the text.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        const int wanted = text + 2 * margin;
        return QRect(box.center().x() - wanted / 2, box.top(), wanted, box.height());
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return QRect(box.topLeft(), QSize(control->sizeHint().width(), box.height()));
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const int wanted = label->sizeHint().width();
        QRect extent(box.left(), box.top(), wanted, box.height());
        if (label->alignment() & Qt::AlignRight)
            extent.moveRight(box.right());
        else if (label->alignment() & Qt::AlignHCenter)
            extent.moveLeft(box.center().x() - wanted / 2);
        return extent;
    }
    return {};
}

// Frames and group boxes surround other controls by design.
bool IsFrame(const QWidget* control)
{
    return qobject_cast<const QGroupBox*>(control)
           || (QString::fromLatin1(control->metaObject()->className()) == QLatin1String("QFrame"));
}

void ExpectTextsFit(const QWidget* window)
{
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        const QRect text = TextExtent(control);
        if (text.isNull() || control->isHidden())
            continue;
        const std::string name = control->objectName().toStdString() + " \""
                                 + control->property("text").toString().toStdString() + "\"";
        EXPECT_LE(text.width(), control->width()) << name << " is cut off";
        EXPECT_TRUE(window->rect().contains(text)) << name << " leaves its window";
        for (const QWidget* other : controls) {
            if (other == control || other->isHidden() || IsFrame(other))
                continue;
            const QRect otherText = TextExtent(other);
            // The layout lets boxes touch by a pixel or two (scale labels over
            // their slider); a text that runs into a control overlaps it more.
            const QRect overlap = text.intersected(otherText.isNull() ? other->geometry() : otherText);
            EXPECT_FALSE(overlap.width() > 2 && overlap.height() > 2)
                << name << " runs into " << other->objectName().toStdString() << " \""
                << other->property("text").toString().toStdString() << "\"";
        }
    }
}

class TextFitTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        configtest::EnsureApplication();
        configtest::ForgetSettings();
        setenv("LANGUAGE", GetParam(), 1);
        app::AppContext::SetDatabaseFolderPath(dir.path());
    }
    void TearDown() override { setenv("LANGUAGE", "en", 1); }

    testsupport::TempDir dir;
};

TEST_P(TextFitTest, TheDialogsTextsFit)
{
    config::CZandoroPVDlg dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        ExpectTextsFit(&dialog);
        dialog.accept();
    });
    dialog.DoModal();
}

TEST_P(TextFitTest, TheSettingsPagesTextsFit)
{
    config::CPropertySheetOptions sheet;
    QTimer::singleShot(0, &sheet, [&sheet] {
        for (int page = 0; page < config::CPropertySheetOptions::kPageCount; ++page) {
            SCOPED_TRACE(sheet.Page(page)->Title());
            sheet.SetActivePage(page);
            ExpectTextsFit(sheet.Page(page));
        }
        ExpectTextsFit(&sheet);
        sheet.reject();
    });
    sheet.DoModal();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, testing::Values("en", "de"));

}
