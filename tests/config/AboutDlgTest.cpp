/*
 * Checks the about dialog on a running Qt application. It covers the version line built from a
 * comma-separated version, the caption and labels in English and German, and the layout of the
 * credits line. It also covers the fixed size, the centring, and the links taken from the home
 * page setting. Each dialog test arms WhenOpen before DoModal, so its checks run inside the modal
 * run and must end it with a click, accept or reject. The fixture sets LANGUAGE to en before and
 * after each test because the language case changes it.
 */
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "config/CAboutDlg.h"
#include "config/CHyperLink.h"
#include "support/DialogTesting.h"
#include "support/TestApplication.h"

namespace {

using testsupport::Child;
using testsupport::Latin1Text;
using testsupport::WhenOpen;
using config::CAboutDlg;
using config::CHyperLink;

class AboutDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure an application object exists before any widget is built.
        testsupport::Application();
        setenv("LANGUAGE", "en", 1);
    }
    void TearDown() override { setenv("LANGUAGE", "en", 1); }
};

TEST_F(AboutDlgTest, VersionLineReadsTheVersionWithFullStops)
{
    // Each comma-and-space separator becomes a full stop and a space: 3, 0, 1, 0 reads 3. 0. 1. 0
    // after the name.
    EXPECT_EQ(CAboutDlg::VersionLine("Zandoro Saver", "1, 0, 0, 0"), "Zandoro Saver 1. 0. 0. 0");
    EXPECT_EQ(CAboutDlg::VersionLine("Zandoro Saver", "3, 0, 1, 0"), "Zandoro Saver 3. 0. 1. 0");
}

TEST_F(AboutDlgTest, ShowsNameVersionAndItsTextsInEnglishAndGerman)
{
    struct Case {
        const char* language;
        std::string caption, credits, office, net, close;
    };
    const Case cases[] = {
        {"en", "About Zandoro Saver...", "Concept, Programming & Artwork:", "Editorial office:",
         "Formula 1 info on the net:", "&Close"},
        {"de", "Info \xFC" "ber Zandoro Saver...", "Konzept, Programmierung & Graphik:", "Redaktion:",
         "Formel-1-Infos im Netz:", "&Schlie\xDF" "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dialog exists, so both its construction and DoModal see this case's
        // language.
        setenv("LANGUAGE", c.language, 1);
        CAboutDlg dialog;
        bool seen = false;
        WhenOpen<CAboutDlg>([&](CAboutDlg* open) {
            seen = true;
            EXPECT_EQ(open->windowTitle(), Latin1Text(c.caption));
            auto* version = Child<QLabel>(open, CAboutDlg::kVersionLine);
            EXPECT_EQ(version->text(), QStringLiteral("Zandoro Saver 1. 0. 0. 0"));
            EXPECT_EQ(version->font().weight(), QFont::Bold);
            auto* credits = Child<QLabel>(open, CAboutDlg::kCreditsLabel);
            // The dictionary key holds a doubled ampersand; the label must show a single one.
            EXPECT_EQ(credits->text(), Latin1Text(c.credits));
            // The whole text fits, and the link beside it stays right of it.
            EXPECT_GE(credits->width(), credits->fontMetrics().horizontalAdvance(credits->text()));
            // The maker link must start right of the credits label's last pixel, so the longer
            // German credit cannot run underneath it.
            EXPECT_GT(Child<CHyperLink>(open, CAboutDlg::kMakerLink)->x(), credits->geometry().right());
            EXPECT_EQ(Child<QLabel>(open, CAboutDlg::kOfficeLabel)->text(), Latin1Text(c.office));
            bool netFound = false;
            // The net label has no control id here, so every QLabel of the dialog is searched for
            // the expected text.
            for (QLabel* label : open->findChildren<QLabel*>())
                netFound = netFound || label->text() == Latin1Text(c.net);
            EXPECT_TRUE(netFound);
            auto* close = Child<QPushButton>(open, CAboutDlg::IDOK);
            EXPECT_EQ(close->text(), Latin1Text(c.close));
            EXPECT_TRUE(close->isDefault());
            EXPECT_EQ(open->focusWidget(), close);
            close->click();
        });
        // Clicking the default Close button ends the modal run with IDOK and leaves the dialog
        // hidden.
        EXPECT_EQ(dialog.DoModal(), CAboutDlg::IDOK);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(AboutDlgTest, OpensCentredOnTheScreenAtItsFixedSize)
{
    // UI effects are turned on so the check covers an animated opening too; they are switched off
    // again after DoModal so later tests run without them.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    CAboutDlg dialog;
    const QSize full = dialog.size();
    QRect shown;
    QRect frame;
    WhenOpen<CAboutDlg>([&shown, &frame](CAboutDlg* open) {
        shown = open->geometry();
        frame = open->frameGeometry();
        // Geometry is read while the dialog is shown, since its placement on the screen happens on
        // opening.
        open->accept();
    });
    dialog.DoModal();
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_General, false);
    EXPECT_EQ(shown.size(), full);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), full);
    EXPECT_EQ(dialog.maximumSize(), full);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred up to the platform's window frame margins.
    EXPECT_NEAR(frame.center().x(), centre.x(), 3);
    EXPECT_NEAR(frame.center().y(), centre.y(), 3);
}

TEST_F(AboutDlgTest, LinksOpenTheHomePagesAndThePictureIsShown)
{
    // The news link, the picture and the address link take their address from this setting; the
    // maker link keeps a fixed address.
    app::CSettingsStore::Write(app::Settings::strHomePage, std::string("http://news.test.example/"));
    CAboutDlg dialog;
    WhenOpen<CAboutDlg>([](CAboutDlg* open) {
        EXPECT_EQ(Child<CHyperLink>(open, CAboutDlg::kNewsSiteLink)->GetURL(), QStringLiteral("http://news.test.example/"));
        EXPECT_EQ(Child<CHyperLink>(open, CAboutDlg::kNewsSiteLink)->text(), QStringLiteral("Zandoro"));
        EXPECT_EQ(Child<CHyperLink>(open, CAboutDlg::kMakerLink)->GetURL(), QStringLiteral("http://www.velmora.example/"));
        EXPECT_EQ(Child<CHyperLink>(open, CAboutDlg::kMakerLink)->text(), QStringLiteral("Velmora Ltd."));
        auto* picture = Child<CHyperLink>(open, CAboutDlg::kPictureLink);
        EXPECT_EQ(picture->GetURL(), QStringLiteral("http://news.test.example/"));
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(picture->text().isEmpty());
        auto* address = Child<CHyperLink>(open, CAboutDlg::kAddressLink);
        // The address link shows the home page's host without scheme or trailing slash, and opens
        // exactly that text.
        EXPECT_EQ(address->text(), QStringLiteral("news.test.example"));
        EXPECT_EQ(address->GetURL(), address->text());
        open->reject();
    });
    // Even when closed by reject, this dialog's DoModal reports IDOK.
    EXPECT_EQ(dialog.DoModal(), CAboutDlg::IDOK);
}

}
