/*
 * Tests the start-up path of the saver. It checks how command-line arguments become a mode and a
 * preview window, how a typed folder is resolved, the screen-size check and folder-level creation.
 * It then drives CZandoroPVApp through InitInstance and ExitInstance, with real modal dialogs
 * answered by zero-delay timers queued before start-up; these fire only once the dialog's own
 * event loop turns. A message-box hook records each message and answers it, so no box ever blocks.
 * TearDown empties the stored folder path, so no test sees another's folder.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CommandLine.h"
#include "config/CFolderDlg.h"
#include "config/CZandoroPVDlg.h"
#include "online/CDownloadProgressDlg.h"
#include "database/CImageFolder.h"
#include "platform/MessageBox.h"
#include "startup/CZandoroPVApp.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace {

using app::StartMode;

// Each row gives the arguments, the expected mode and the preview window. Mode letters take "/",
// "-" or no prefix, in either case, but only as the first argument, so "1234", "/s" is None. The
// handle is read up to its first non-digit: "56x" gives 56. Zero, a negative, a missing handle or
// 4294967296 (one past the 32-bit maximum) gives None.
TEST(CommandLine, ChoosesTheModeByTheHostsRules)
{
    struct Case {
        std::vector<std::string> arguments;
        StartMode mode;
        // The expected previewWindow, which stays 0 outside Preview mode.
        std::uint32_t window;
    };
    const Case cases[] = {
        {{}, StartMode::Configuration, 0},
        {{"/c"}, StartMode::Configuration, 0},
        {{"-C"}, StartMode::Configuration, 0},
        {{"c"}, StartMode::Configuration, 0},
        {{"/c:1234"}, StartMode::Configuration, 0},
        {{"/C", "1234"}, StartMode::Configuration, 0},
        // The "contains c" rule comes before every other: a preview handle or a
        // stray argument holding a c opens the configuration too.
        {{"/p", "12c4"}, StartMode::Configuration, 0},
        {{"/s", "Cx"}, StartMode::Configuration, 0},
        {{"/sc"}, StartMode::Configuration, 0},
        {{"/p", "1234"}, StartMode::Preview, 1234},
        {{"/P", "77"}, StartMode::Preview, 77},
        {{"-p", "4294967295"}, StartMode::Preview, 4294967295u},
        {{"p", "56x"}, StartMode::Preview, 56},
        {{"/p"}, StartMode::None, 0},
        {{"/p", ""}, StartMode::None, 0},
        {{"/p", "0"}, StartMode::None, 0},
        {{"/p", "xyz"}, StartMode::None, 0},
        {{"/p", "-5"}, StartMode::None, 0},
        {{"/p", "4294967296"}, StartMode::None, 0},
        {{"/s"}, StartMode::Saver, 0},
        {{"-s"}, StartMode::Saver, 0},
        {{"s"}, StartMode::Saver, 0},
        {{"/S"}, StartMode::Saver, 0},
        {{"/s", "1"}, StartMode::Saver, 0},
        {{"//s"}, StartMode::None, 0},
        {{"-/s"}, StartMode::None, 0},
        {{"/saver"}, StartMode::None, 0},
        {{"/x"}, StartMode::None, 0},
        {{""}, StartMode::None, 0},
        {{"1234", "/s"}, StartMode::None, 0},
    };
    // Each argument is wrapped in brackets so that an empty argument still shows, as "[]", in a
    // failure message.
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        const app::StartCommand command = app::ParseCommandLine(c.arguments);
        EXPECT_EQ(command.mode, c.mode) << shown;
        EXPECT_EQ(command.previewWindow, c.window) << shown;
    }
}

// An absolute path is kept and an empty one becomes the default. "~" and "~/..." expand to HOME. A
// relative path is resolved against HOME, never the working folder, and "~other" is not taken as
// another user's home but as a folder under HOME.
TEST(CommandLine, ChosenFolderNeverDependsOnTheWorkingFolder)
{
    const std::string home = std::getenv("HOME");
    struct Case {
        std::string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/pictures", "/srv/pictures"},
        {"", app::AppContext::DefaultDatabaseFolderPath()},
        {"~", home},
        {"~/Saver Pix", home + "/Saver Pix"},
        {"Pictures/Saver", home + "/Pictures/Saver"},
        {"~other/x", home + "/~other/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::AppContext::ChosenFolderPath(c.typed), c.expected) << c.typed;
}

// 800 by 600 is the exact boundary. One pixel short in either dimension fails, so each dimension
// is checked on its own.
TEST(CommandLine, ScreenOfAtLeast800By600IsAccepted)
{
    EXPECT_TRUE(app::CZandoroPVApp::CheckScreenResolution(QSize(800, 600)));
    EXPECT_TRUE(app::CZandoroPVApp::CheckScreenResolution(QSize(1600, 1200)));
    EXPECT_FALSE(app::CZandoroPVApp::CheckScreenResolution(QSize(799, 600)));
    EXPECT_FALSE(app::CZandoroPVApp::CheckScreenResolution(QSize(1024, 599)));
}

TEST(FolderLevels, CreatedInOrderAndFailuresPassedOver)
{
    testsupport::TempDir dir;
    const std::string target = dir.file("Pics/New/Saver");
    // Each level is made from the outermost down, so "Pics" and "Pics/New" exist before "Saver".
    app::CZandoroPVApp::CreateFolderLevels(target);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Pics")));
    EXPECT_TRUE(std::filesystem::is_directory(target));

    // Levels that exist are fine; a level that cannot be made (a file is in the
    // way) stops nothing from being tried and throws nothing.
    app::CZandoroPVApp::CreateFolderLevels(target + "/");
    // A plain file named "blocked" makes "blocked/inner" impossible. The call must still return
    // quietly and leave nothing behind.
    testsupport::WriteFile(dir.file("blocked"), "x");
    app::CZandoroPVApp::CreateFolderLevels(dir.file("blocked/inner/deep"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("blocked/inner")));
    // An empty path must be passed over without throwing.
    app::CZandoroPVApp::CreateFolderLevels("");
}

// Start-up with a real folder dialog, answered as a user would.
class StartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // Records every request in order and answers YesNo boxes with Yes and all others with Ok.
        // Start-up thus never blocks, and a test can inspect the messages afterwards.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
            messages.push_back(request);
            return request.buttons == platform::MessageButtons::YesNo ? platform::MessageResult::Yes
                                                                       : platform::MessageResult::Ok;
        });
    }
    void TearDown() override
    {
        // The hook is cleared and the stored path emptied, so the next test starts without this
        // test's folder.
        platform::SetMessageBoxHook({});
        app::CSettingsStore::WriteProfileString("CZandoroPVApp", "DatabaseFolderPath", "");
    }

    static void StoreFolder(const std::string& path)
    {
        app::CSettingsStore::WriteProfileString("CZandoroPVApp", "DatabaseFolderPath", path);
    }
    static std::string StoredFolder()
    {
        return app::CSettingsStore::GetProfileString("CZandoroPVApp", "DatabaseFolderPath", "<none>");
    }

    // Answers the folder dialog when it opens; counts how often it did.
    void AnswerFolderDialog(std::function<void(config::CFolderDlg*)> answer)
    {
        // The zero-delay timer runs only when an event loop turns, which is inside the folder
        // dialog's modal loop, so activeModalWidget is then that dialog. An ASSERT here ends only
        // this lambda, not the test.
        QTimer::singleShot(0, [this, answer] {
            auto* dialog = qobject_cast<config::CFolderDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++dialogsShown;
            // The path field, named "1000", is read before answer changes it, so presetPath is the
            // value the dialog opened with.
            presetPath = dialog->findChild<QLineEdit*>("1000")->text().toStdString();
            answer(dialog);
        });
    }

    // Controls are found by object names equal to their numeric ids.
    static void Type(config::CFolderDlg* dialog, const std::string& path)
    {
        dialog->findChild<QLineEdit*>("1000")->setText(QString::fromStdString(path));
    }
    static void Press(config::CFolderDlg* dialog, int id)
    {
        dialog->findChild<QPushButton*>(QString::number(id))->click();
    }

    // Runs start-up through InitInstance and ExitInstance, as Run does when no
    // window opens.
    bool Start(std::vector<std::string> arguments)
    {
        // InitInstance's result is returned: false means no window stays open and the program
        // ends. ExitInstance runs either way, as Run would.
        app::CZandoroPVApp program(std::move(arguments));
        const bool run = program.InitInstance();
        program.ExitInstance(0);
        return run;
    }

    // Every message box shown, in order, as given to the hook.
    std::vector<platform::MessageBoxRequest> messages;
    int dialogsShown = 0;
    std::string presetPath;
    // A fresh temporary folder for each test.
    testsupport::TempDir dir;
};

// "/x", "/p" without a handle and "/p" "0" all parse to None, so InitInstance ends at once.
// Because the stored folder exists, no dialog or message appears.
TEST_F(StartupTest, ExistingFolderNeedsNoDialogAndModesWithoutWindowEndAtOnce)
{
    StoreFolder(dir.path());
    EXPECT_FALSE(Start({"/x"}));
    EXPECT_FALSE(Start({"/p"}));
    EXPECT_FALSE(Start({"/p", "0"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(app::AppContext::GetDatabaseFolderPath(), dir.path());
    // Start-up must leave the profile the test runs under in place.
    EXPECT_EQ(app::CSettingsStore::GetProfileName(), "startup_test");
}

TEST_F(StartupTest, ConfigurationModeRunsTheConfigurationDialog)
{
    StoreFolder(dir.path());
    // No arguments and "/c:1234" both mean Configuration. Each start closes the dialog through its
    // close button and then returns false.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"/c:1234"}}) {
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<config::CZandoroPVDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            dialog->findChild<QPushButton*>(QString::number(config::CZandoroPVDlg::kCloseButton))->click();
        });
        EXPECT_FALSE(Start(arguments));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(StartupTest, TheConfigurationDialogsDownloadButtonOpensTheDownloadWindow)
{
    StoreFolder(dir.path());
    // Nothing answers there: the update fails at once and the window waits.
    app::CSettingsStore::Write(app::Settings::strContentServer, std::string("http://127.0.0.1:9"));
    bool downloadShown = false;
    // Two nested timers: the inner one is queued from inside the configuration dialog's loop and
    // fires inside the download window's modal loop, opened by the click below.
    QTimer::singleShot(0, [&downloadShown] {
        auto* dialog = qobject_cast<config::CZandoroPVDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTimer::singleShot(0, [&downloadShown] {
            auto* download = qobject_cast<online::CDownloadProgressDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(download, nullptr);
            // True only if the download window opened in its dialog form.
            downloadShown = download->IsDialogMode();
            download->OnCancel();
            // Its close timer, without waiting for it.
            download->OnTimer(online::CDownloadProgressDlg::kTimerClose);
        });
        dialog->findChild<QAbstractButton*>(QString::number(config::CZandoroPVDlg::kDownloadButton))->click();
        // Runs only after the download window's modal loop has ended, and closes the configuration
        // dialog.
        dialog->findChild<QPushButton*>(QString::number(config::CZandoroPVDlg::kCloseButton))->click();
    });
    EXPECT_FALSE(Start({}));
    EXPECT_TRUE(downloadShown);
}

// The stored folder is missing, so the dialog opens preset with it. The typed nested folder is
// made level by level and becomes both the stored and the current path. Because the folder is new,
// no message is shown.
TEST_F(StartupTest, MissingFolderIsAskedForAndCreatedLevelByLevel)
{
    StoreFolder(dir.file("gone"));
    const std::string chosen = dir.file("Pics/New/Saver");
    AnswerFolderDialog([&](config::CFolderDlg* dialog) {
        Type(dialog, chosen);
        Press(dialog, config::CFolderDlg::IDOK);
    });
    EXPECT_FALSE(Start({"/x"}));
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(presetPath, dir.file("gone"));
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    EXPECT_EQ(StoredFolder(), chosen);
    EXPECT_EQ(app::AppContext::GetDatabaseFolderPath(), chosen);
    EXPECT_TRUE(messages.empty());
    // Made for the saver: its own folder, where it clears away its leftovers.
    EXPECT_TRUE(database::CImageFolder(chosen).IsOwnFolder());
}

// A chosen folder of the user's photographs is used only after the user has been
// told, and never becomes the program's own, so no photograph is ever deleted.
TEST_F(StartupTest, ChosenFolderWithPicturesIsNamedAndNeverMadeTheProgramsOwn)
{
    StoreFolder(dir.file("gone"));
    const std::string photos = dir.file("Photos");
    std::filesystem::create_directories(photos);
    // The upper-case extension must still count as a picture; the file's contents are never read
    // as an image.
    testsupport::WriteFile(photos + "/holiday.JPG", "not even decoded");
    AnswerFolderDialog([&](config::CFolderDlg* dialog) {
        Type(dialog, photos);
        Press(dialog, config::CFolderDlg::IDOK);
    });
    EXPECT_FALSE(Start({"/x"}));
    // Exactly one YesNo box names the folder. The hook's Yes accepts it, so the path is stored but
    // no own-folder mark is written.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_NE(messages[0].text.find("\"" + photos + "\" already holds pictures"), std::string::npos);
    EXPECT_EQ(StoredFolder(), photos);
    EXPECT_FALSE(database::CImageFolder(photos).IsOwnFolder());
    EXPECT_FALSE(std::filesystem::exists(photos + "/" + database::CImageFolder::kOwnFolderMarkName));
}

TEST_F(StartupTest, CancelledDialogEndsWithTheFolderMessageAndKeepsTheStoredPath)
{
    StoreFolder(dir.file("gone"));
    for (const char* language : {"en", "de"}) {
        // LANGUAGE is set before each start and picks which translation the stop message uses.
        setenv("LANGUAGE", language, 1);
        messages.clear();
        AnswerFolderDialog([](config::CFolderDlg* dialog) {
            Type(dialog, "/somewhere/else");
            Press(dialog, config::CFolderDlg::IDCANCEL);
        });
        // Cancel ends start-up with a Stop message. The typed path is dropped, and the stored path
        // stays as it was and is not created.
        EXPECT_FALSE(Start({"/s"}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, app::MessageIcon::Stop);
        if (std::string(language) == "en") {
            EXPECT_EQ(messages[0].text, "You have to specify a folder where the saver can save images!\n\n"
                                        "This Program will now terminate.");
        } else {
            EXPECT_EQ(messages[0].text, "Sie m\xFCssen einen Ordner angeben in dem der Bildschirmschoner Bilder "
                                        "speichern kann !\n\nDas Programm wird jetzt beendet.");
        }
        EXPECT_EQ(StoredFolder(), dir.file("gone"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
    }
    // Leaves LANGUAGE at "en" for the tests that follow.
    setenv("LANGUAGE", "en", 1);
}

TEST_F(StartupTest, FirstRunProposesAndStoresTheDefaultFolder)
{
    // With no settings file the run is a first run. The dialog is preset with the default folder,
    // and pressing OK unchanged stores and creates it.
    std::filesystem::remove(app::CSettingsStore::GetSettingsFilePath());
    const std::string expected = app::AppContext::DefaultDatabaseFolderPath();
    AnswerFolderDialog([](config::CFolderDlg* dialog) { Press(dialog, config::CFolderDlg::IDOK); });
    EXPECT_FALSE(Start({"/x"}));
    EXPECT_EQ(presetPath, expected);
    EXPECT_EQ(StoredFolder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

// An emptied field would make the root the image folder: the default is taken.
TEST_F(StartupTest, EmptyFolderFromTheDialogBecomesTheDefault)
{
    StoreFolder(dir.file("gone"));
    AnswerFolderDialog([](config::CFolderDlg* dialog) {
        Type(dialog, "");
        Press(dialog, config::CFolderDlg::IDOK);
    });
    EXPECT_FALSE(Start({"/x"}));
    // Both the stored and the in-use path must fall back to the default, not to the root.
    EXPECT_EQ(StoredFolder(), app::AppContext::DefaultDatabaseFolderPath());
    EXPECT_EQ(app::AppContext::GetDatabaseFolderPath(), app::AppContext::DefaultDatabaseFolderPath());
}

}
