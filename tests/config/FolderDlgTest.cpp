/*
 * Drives config::CFolderDlg and platform::CFolderBrowser through their modal loops. Before each
 * DoModal call, a callback registered with WhenOpen acts on the opened dialog, and the test then
 * checks the returned code and the kept path. The cases cover the English and German texts chosen
 * by LANGUAGE and Create against Cancel. They also cover a question before reusing a folder that
 * holds pictures, Browse adding a fixed subfolder name, and the browser's shortened status line.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "config/CFolderDlg.h"
#include "platform/CFolderBrowser.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"
#include "support/DialogTesting.h"
#include "support/TestApplication.h"

namespace {

using testsupport::Child;
using testsupport::Latin1Text;
using testsupport::WhenOpen;
using config::CFolderDlg;

class FolderDlgTest : public testing::Test {
protected:
    // LANGUAGE is set back to en in both SetUp and TearDown, so a case that switches to German
    // does not leak into the next test.
    void SetUp() override
    {
        testsupport::Application();
        setenv("LANGUAGE", "en", 1);
    }
    void TearDown() override { setenv("LANGUAGE", "en", 1); }

    // Each test gets its own scratch directory, and dir.file builds paths inside it.
    testsupport::TempDir dir;
};

TEST_F(FolderDlgTest, ShowsItsTextsInEnglishAndGerman)
{
    // One row per LANGUAGE value: caption, question text and the three button labels, held as
    // Latin-1 bytes that Latin1Text turns into QStrings.
    struct Case {
        const char* language;
        std::string caption, text, browse, create, cancel;
    };
    const Case cases[] = {
        {"en", "Search folder...",
         "This Screensaver needs a folder where it can store images.\nThis folder does currently not exist. Do you "
         "want to create it automatic?",
         "&Browse...", "&Create", "&Cancel"},
        {"de", "Ordner suchen...",
         "Dieser Bildschirmschoner ben\xF6tigt einen Ordner in dem Bilder gespeichert werden k\xF6nnen.\nDer unten "
         "angegebene Ordner existiert nicht, soll er automatisch erstellt werden?",
         "&Durchsuchen...", "&Erstellen", "&Abbrechen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        setenv("LANGUAGE", c.language, 1);
        // A fresh dialog is made after setenv in each pass, so it picks up that pass's language.
        CFolderDlg dialog;
        dialog.SetPath(dir.file("Saver Pix"));
        WhenOpen<CFolderDlg>([&](CFolderDlg* open) {
            EXPECT_EQ(open->windowTitle(), Latin1Text(c.caption));
            bool textFound = false;
            // The question sits in one of several labels, so every label is searched instead of
            // one looked up by id.
            for (QLabel* label : open->findChildren<QLabel*>())
                textFound = textFound || label->text() == Latin1Text(c.text);
            EXPECT_TRUE(textFound);
            EXPECT_EQ(Child<QPushButton>(open, CFolderDlg::kBrowseButton)->text(), Latin1Text(c.browse));
            EXPECT_EQ(Child<QPushButton>(open, CFolderDlg::IDOK)->text(), Latin1Text(c.create));
            EXPECT_EQ(Child<QPushButton>(open, CFolderDlg::IDCANCEL)->text(), Latin1Text(c.cancel));
            EXPECT_TRUE(Child<QPushButton>(open, CFolderDlg::IDOK)->isDefault());
            EXPECT_FALSE(Child<QLabel>(open, CFolderDlg::kQuestionIcon)->pixmap().isNull());
            EXPECT_EQ(Child<QLineEdit>(open, CFolderDlg::kPathEdit)->text(), QString::fromStdString(dir.file("Saver Pix")));
            // Rejecting ends the modal loop, which is why DoModal below returns IDCANCEL.
            open->reject();
        });
        EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDCANCEL);
    }
}

TEST_F(FolderDlgTest, CreateTakesTheTypedPathAndCancelKeepsTheOldOne)
{
    CFolderDlg dialog;
    dialog.SetPath("/old/path");
    WhenOpen<CFolderDlg>([](CFolderDlg* open) {
        Child<QLineEdit>(open, CFolderDlg::kPathEdit)->setText("/typed/new");
        Child<QPushButton>(open, CFolderDlg::IDCANCEL)->click();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDCANCEL);
    // Cancel throws away the typed text: GetPath still returns the path set before DoModal.
    EXPECT_EQ(dialog.GetPath(), "/old/path");

    // A path the file system names in UTF-8 comes back as the same bytes.
    const std::string typed = dir.file("Bilder f\xC3\xBCr den Schoner");
    // The same dialog object is run modally a second time, now ending with Create.
    WhenOpen<CFolderDlg>([&](CFolderDlg* open) {
        Child<QLineEdit>(open, CFolderDlg::kPathEdit)->setText(QString::fromUtf8(typed.c_str()));
        Child<QPushButton>(open, CFolderDlg::IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDOK);
    EXPECT_EQ(dialog.GetPath(), typed);
    EXPECT_FALSE(std::filesystem::exists(typed)); // the dialog creates nothing
}

// "&Create" on a folder that already holds pictures asks first; "No" keeps the
// dialog open, an empty folder or a new one is taken without a question.
TEST_F(FolderDlgTest, CreateAsksBeforeTakingAFolderThatHoldsPictures)
{
    std::filesystem::create_directories(dir.file("Photos"));
    // The contents are irrelevant; the file only has to be there so the folder counts as holding
    // pictures.
    testsupport::WriteFile(dir.file("Photos/beach.jpg"), "a photograph");
    std::vector<platform::MessageBoxRequest> asked;
    // answer is captured by reference, so the callback can flip it from No to Yes between its two
    // clicks.
    platform::MessageResult answer = platform::MessageResult::No;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& request) {
        asked.push_back(request);
        return answer;
    });
    CFolderDlg dialog;
    WhenOpen<CFolderDlg>([&](CFolderDlg* open) {
        Child<QLineEdit>(open, CFolderDlg::kPathEdit)->setText(QString::fromStdString(dir.file("Photos")));
        Child<QPushButton>(open, CFolderDlg::IDOK)->click();
        // After the No answer the dialog is still open, so the second click happens within the
        // same DoModal run.
        EXPECT_TRUE(open->isVisible());
        answer = platform::MessageResult::Yes;
        Child<QPushButton>(open, CFolderDlg::IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDOK);
    // One question per click on the picture folder, giving exactly two.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].icon, app::MessageIcon::Question);
    EXPECT_EQ(asked[0].text, "The folder \"" + dir.file("Photos") +
                                 "\" already holds pictures.\n\nThe screensaver stores its images beside them and "
                                 "never deletes an image it did not store itself. Do you want to use this folder?");

    // With the list cleared, the empty and new folder passes can prove that neither asks anything.
    asked.clear();
    std::filesystem::create_directories(dir.file("Empty"));
    // Empty exists but holds nothing; New does not exist at all.
    for (const char* typed : {"Empty", "New"}) {
        WhenOpen<CFolderDlg>([&](CFolderDlg* open) {
            Child<QLineEdit>(open, CFolderDlg::kPathEdit)->setText(QString::fromStdString(dir.file(typed)));
            Child<QPushButton>(open, CFolderDlg::IDOK)->click();
        });
        EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDOK);
    }
    EXPECT_TRUE(asked.empty());
    // The hook refers to locals of this test, so it has to be removed before they go out of scope.
    platform::SetMessageBoxHook({});
}

TEST_F(FolderDlgTest, BrowseAppendsTheDefaultFolderName)
{
    std::filesystem::create_directories(dir.file("Pictures"));
    CFolderDlg dialog;
    dialog.SetPath(dir.file("missing"));
    WhenOpen<CFolderDlg>([&](CFolderDlg* open) {
        // A cancelled browser changes nothing.
        WhenOpen<platform::CFolderBrowser>([](platform::CFolderBrowser* browser) { browser->reject(); });
        // OnBrowse is called directly; it runs the browser modally while the folder dialog stays
        // open.
        open->OnBrowse();
        EXPECT_EQ(Child<QLineEdit>(open, CFolderDlg::kPathEdit)->text(), QString::fromStdString(dir.file("missing")));

        WhenOpen<platform::CFolderBrowser>([&](platform::CFolderBrowser* browser) {
            browser->Select(dir.file("Pictures"));
            browser->accept();
        });
        open->OnBrowse();
        // An accepted browser selection is not taken as is: a fixed subfolder name is appended to
        // the chosen folder.
        EXPECT_EQ(Child<QLineEdit>(open, CFolderDlg::kPathEdit)->text(),
                  QString::fromStdString(dir.file("Pictures") + "/ZandoroSaverPix"));
        Child<QPushButton>(open, CFolderDlg::IDOK)->click();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDlg::IDOK);
    EXPECT_EQ(dialog.GetPath(), dir.file("Pictures") + "/ZandoroSaverPix");
}

// The status line shows the selection, cut to 35 characters and "...".
TEST_F(FolderDlgTest, BrowserStatusShowsTheShortenedSelection)
{
    const std::string shortPath = "/";
    const std::string longPath = dir.file("a folder with a rather long name indeed");
    std::filesystem::create_directories(longPath);
    // The cut is only tested if the path really exceeds 35 characters.
    ASSERT_GT(longPath.size(), 35u);

    platform::CFolderBrowser browser(longPath, 0, nullptr);
    auto* status = browser.findChild<QLabel*>("statusText");
    ASSERT_NE(status, nullptr);
    // Shows the first 35 characters of longPath followed by three dots.
    EXPECT_EQ(status->text(), QString::fromStdString(longPath.substr(0, 35) + "..."));
    EXPECT_EQ(browser.GetPath(), longPath);

    browser.Select(shortPath);
    // "/" is well under 35 characters, so it is shown unchanged.
    EXPECT_EQ(status->text(), QString::fromStdString(shortPath));
    EXPECT_EQ(browser.GetPath(), shortPath);

    WhenOpen<platform::CFolderBrowser>([&](platform::CFolderBrowser* open) {
        open->Select(longPath);
        open->accept();
    });
    // This browser reports 1 for accept and 2 for reject, unlike QDialog's Accepted and Rejected;
    // the same object can run DoModal repeatedly.
    EXPECT_EQ(browser.DoModal(), 1);
    EXPECT_EQ(browser.GetPath(), longPath);

    WhenOpen<platform::CFolderBrowser>([](platform::CFolderBrowser* open) { open->reject(); });
    EXPECT_EQ(browser.DoModal(), 2);
}

}
