// The configuration dialog on Qt's offscreen platform: the folder scan, the
// thumbnails and their loader, the selection, the stamps and the buttons.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "config/CAboutDlg.h"
#include "config/CPropertyPageImages.h"
#include "config/CPropertySheetOptions.h"
#include "config/CThumbnailGrid.h"
#include "config/CThumbnailLoader.h"
#include "config/CZandoroPVDlg.h"
#include "config/ThumbnailImage.h"
#include "database/DatabaseLimit.h"
#include "image/PLAnyPicDecoder.h"
#include "saver/CScreenLayout.h"
#include "saver/CSlideshowWnd.h"
#include "support/TempDir.h"
#include "util/ThumbnailCachePath.h"
#include "wallpaper/CWallpaperHelper.h"

namespace {

using config::CZandoroPVDlg;
using configtest::WaitUntil;
using configtest::WritePicture;
namespace settings = app::Settings;

// Records the addresses the desktop's URL opener was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Registers this object for the http scheme, so every QDesktopServices::openUrl call for an
    // http address lands in Open instead of a browser.
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
    }
    // Removing the handler on destruction keeps later tests from calling into a destroyed
    // recorder.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

class ConfigDialogTest : public testing::Test {
protected:
    // Each test starts with forgotten settings, the grid's static record of loaded names cleared,
    // and the database folder pointed at a fresh temporary directory.
    void SetUp() override
    {
        configtest::EnsureApplication();
        configtest::ForgetSettings();
        config::CThumbnailGrid::ResetNamesAtLastLoad();
        app::AppContext::SetDatabaseFolderPath(dir.path());
    }

    // Pictures the catalogue names, so the preview pane's slideshow keeps them.
    void AddPictures(const std::vector<std::string>& names, int width = 120, int height = 90)
    {
        for (const std::string& name : names) {
            WritePicture(dir.file(name), width, height, QColor(200, 30, 30));
            catalogued.push_back(name);
        }
        // The catalogue is rewritten with every name added so far, in call order, oldest first;
        // the pruning tests rely on that order.
        configtest::WriteCatalogue(dir.path(), catalogued);
    }

    // Opens the dialog, runs `body` inside its modal run and closes it.
    void RunDialog(const std::function<void(CZandoroPVDlg&)>& body)
    {
        CZandoroPVDlg dialog;
        // A zero timer fires only once DoModal's event loop runs, so body sees an open dialog;
        // accept afterwards ends the modal run.
        QTimer::singleShot(0, &dialog, [&dialog, &body] {
            body(dialog);
            dialog.accept();
        });
        dialog.DoModal();
    }

    static QListWidget* List(CZandoroPVDlg& dialog)
    {
        // Controls carry their numeric id as object name, which is how these helpers find them.
        return dialog.findChild<QListWidget*>(QString::number(CZandoroPVDlg::kThumbnailList));
    }
    static QAbstractButton* Button(CZandoroPVDlg& dialog, int id)
    {
        return dialog.findChild<QAbstractButton*>(QString::number(id));
    }
    static bool Loaded(CZandoroPVDlg& dialog, std::size_t count)
    {
        // A load counts as done only when the loader has stopped and both the grid's names and the
        // list hold count entries; checking just one could pass mid-scan.
        return !dialog.Grid().LoaderRunning() && dialog.Grid().FileNames().size() == count
               && List(dialog)->count() == static_cast<int>(count);
    }
    static int IndexOf(CZandoroPVDlg& dialog, const std::string& name)
    {
        const auto& names = dialog.Grid().FileNames();
        // Returns the size of the name list when the name is absent, since find then yields the
        // end.
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    testsupport::TempDir dir;
    std::vector<std::string> catalogued;
};

TEST_F(ConfigDialogTest, ListsThePicturesOfTheFolderAndNothingElse)
{
    // Mixed-case extensions are listed; the hidden picture, the text file and the directory whose
    // name ends in .jpg are not.
    AddPictures({"a.jpg", "B.JPG", "c.Jpg"});
    WritePicture(dir.file(".hidden.jpg"), 50, 50, Qt::blue);
    testsupport::WriteFile(dir.file("notes.txt"), "text");
    std::filesystem::create_directory(dir.file("folder.jpg"));
    RunDialog([](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 3); }));
        std::vector<std::string> names = dialog.Grid().FileNames();
        // Only the set of names is checked after sorting; the list rows must still follow the
        // grid's own order one by one.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"B.JPG", "a.jpg", "c.Jpg"}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(List(dialog)->item(i)->text().toStdString(), dialog.Grid().FileNames()[static_cast<std::size_t>(i)]);
            EXPECT_FALSE(dialog.Grid().Thumbnail(i).isNull());
        }
    });
}

TEST_F(ConfigDialogTest, AnUndecodableFileKeepsAnEmptyThumbnailAndStays)
{
    AddPictures({"a.jpg", "c.jpg"});
    // Not in the catalogue, so the preview pane's slideshow never reaches it.
    testsupport::WriteFile(dir.file("b.jpg"), "not a picture at all");
    RunDialog([this](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 3); }));
        // The undecodable file keeps its row with a null thumbnail while its neighbours decode
        // normally.
        EXPECT_TRUE(dialog.Grid().Thumbnail(IndexOf(dialog, "b.jpg")).isNull());
        EXPECT_FALSE(dialog.Grid().Thumbnail(IndexOf(dialog, "a.jpg")).isNull());
        EXPECT_FALSE(dialog.Grid().Thumbnail(IndexOf(dialog, "c.jpg")).isNull());
        // Selecting it does not hand it to the slideshow, which would delete it.
        List(dialog)->item(IndexOf(dialog, "b.jpg"))->setSelected(true);
        EXPECT_TRUE(std::filesystem::exists(dir.file("b.jpg")));
    });
}

TEST_F(ConfigDialogTest, APictureAddedWhileOpenIsLoadedAtTheNextWatch)
{
    AddPictures({"one.jpg", "two.jpg"});
    RunDialog([this](CZandoroPVDlg& dialog) {
        // The first load must finish with both names before the new picture is written.
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        // NamesAtLastLoad is static and holds the names of the grid's most recent load.
        EXPECT_EQ(config::CThumbnailGrid::NamesAtLastLoad(), (std::vector<std::string>{"one.jpg", "two.jpg"}));
        AddPictures({"three.jpg"});
        // The one-second timer sees the new picture.
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 3); }));
        EXPECT_FALSE(dialog.Grid().Thumbnail(IndexOf(dialog, "three.jpg")).isNull());
        EXPECT_EQ(config::CThumbnailGrid::NamesAtLastLoad().size(), 3u);
    });
}

TEST_F(ConfigDialogTest, APictureReplacedByAnotherIsShownInItsPlace)
{
    // A database at its limit: every download adds as many pictures as pruning removes.
    AddPictures({"one.jpg", "two.jpg"});
    configtest::MessageRecorder messages;
    RunDialog([this, &messages](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        // Removing one picture and adding one keeps the count at two, so the watch must notice a
        // change in names, not just in count.
        std::filesystem::remove(dir.file("one.jpg"));
        AddPictures({"three.jpg"});
        auto listed = [&dialog] {
            std::vector<std::string> names;
            for (int i = 0; i < List(dialog)->count(); ++i)
                names.push_back(List(dialog)->item(i)->text().toStdString());
            std::sort(names.begin(), names.end());
            return names;
        };
        ASSERT_TRUE(WaitUntil([&] {
            return !dialog.Grid().LoaderRunning() && listed() == std::vector<std::string>{"three.jpg", "two.jpg"};
        }));
        // Looked up after the change, since the grid's order may differ from before.
        const int three = IndexOf(dialog, "three.jpg");
        EXPECT_FALSE(dialog.Grid().Thumbnail(three).isNull());
        List(dialog)->item(three)->setSelected(true);
        // Setting the new picture as wallpaper must succeed without a message box, which shows the
        // grid's index points at a file that exists.
        Button(dialog, CZandoroPVDlg::kWallpaperButton)->click();
        EXPECT_TRUE(messages.boxes.empty());
    });
}

TEST_F(ConfigDialogTest, AClickOnTheSelectedThumbnailShowsItInThePreviewAgain)
{
    // Both pictures are catalogued in one go, so the preview's slideshow holds both colours.
    WritePicture(dir.file("red.jpg"), 120, 90, QColor(220, 0, 0));
    WritePicture(dir.file("blue.jpg"), 120, 90, QColor(0, 0, 220));
    configtest::WriteCatalogue(dir.path(), {"red.jpg", "blue.jpg"});
    RunDialog([this](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        saver::CSlideshowWnd* preview = dialog.PreviewPane();
        // Samples the centre of the picture rectangle in the preview's screen image; pure red and
        // pure blue separate clearly at thresholds of 150 and 100.
        auto shown = [preview] { return preview->Screen().pixelColor(preview->Layout().pictureRect.toQRect().center()); };
        QListWidget* list = List(dialog);
        const QPoint red = list->visualItemRect(list->item(IndexOf(dialog, "red.jpg"))).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, red);
        ASSERT_EQ(dialog.SelectedIndex(), IndexOf(dialog, "red.jpg"));
        EXPECT_GT(shown().red(), 150);
        // The slideshow of the preview moves on by itself.
        preview->ShowPicture(dir.file("blue.jpg"));
        ASSERT_GT(shown().blue(), 150);
        // A click on the already selected row changes no selection, yet must still bring red back
        // into the preview.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, red);
        EXPECT_GT(shown().red(), 150);
        EXPECT_LT(shown().blue(), 100);
    });
}

TEST_F(ConfigDialogTest, TheWallpaperButtonFollowsTheSelection)
{
    AddPictures({"one.jpg", "two.jpg"});
    RunDialog([](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        QAbstractButton* wallpaper = Button(dialog, CZandoroPVDlg::kWallpaperButton);
        // With no selection SelectedIndex is -1 and the button is disabled; selecting and clearing
        // change both at once, with no events processed in between.
        EXPECT_EQ(dialog.SelectedIndex(), -1);
        EXPECT_FALSE(wallpaper->isEnabled());
        List(dialog)->item(1)->setSelected(true);
        EXPECT_EQ(dialog.SelectedIndex(), 1);
        EXPECT_TRUE(wallpaper->isEnabled());
        List(dialog)->clearSelection();
        EXPECT_EQ(dialog.SelectedIndex(), -1);
        EXPECT_FALSE(wallpaper->isEnabled());
    });
}

TEST_F(ConfigDialogTest, SetAsWallpaperInstallsTheSelectedPictureOrSaysItFailed)
{
    AddPictures({"one.jpg", "two.jpg"});
    configtest::MessageRecorder messages;
    RunDialog([this, &messages](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        List(dialog)->item(IndexOf(dialog, "two.jpg"))->setSelected(true);
        Button(dialog, CZandoroPVDlg::kWallpaperButton)->click();
        EXPECT_TRUE(messages.boxes.empty());
        // The installed wallpaper path must name an existing file.
        const std::string installed = wallpaper::CWallpaperHelper().GetCurrentWallpaper();
        EXPECT_FALSE(installed.empty());
        EXPECT_TRUE(std::filesystem::exists(installed));

        // The file is removed but its row stays until the next watch, so the second click tries a
        // missing picture and must report one failure with a stop icon.
        std::filesystem::remove(dir.file("one.jpg"));
        List(dialog)->item(IndexOf(dialog, "one.jpg"))->setSelected(true);
        Button(dialog, CZandoroPVDlg::kWallpaperButton)->click();
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, "Error while trying to set new wallpaper.");
        EXPECT_EQ(messages.boxes[0].icon, app::MessageIcon::Stop);
    });
}

TEST_F(ConfigDialogTest, OpeningResetsBothUpdateStamps)
{
    for (const app::SettingDef* stamp : {&settings::PictureLastUpdate, &settings::TickerLastUpdate})
        app::CSettingsStore::Write(*stamp, std::string("12/1/2026 10:00:00"));
    RunDialog([](CZandoroPVDlg&) {});
    // Opening the dialog alone sets both stamps back to kLongAgo.
    for (const app::SettingDef* stamp : {&settings::PictureLastUpdate, &settings::TickerLastUpdate})
        EXPECT_EQ(app::CSettingsStore::ReadString(*stamp), app::kLongAgo);
}

TEST_F(ConfigDialogTest, ClosingDuringALoadEndsItWithoutTouchingTheDialog)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("p" + std::to_string(i) + ".jpg");
    // Forty 1600 x 1200 pictures keep the loader busy long enough that it is still running when
    // body returns and the dialog closes.
    AddPictures(names, 1600, 1200);
    RunDialog([](CZandoroPVDlg& dialog) { EXPECT_TRUE(dialog.Grid().LoaderRunning()); });
    // Whatever the loader still posted went with the dialog.
    QApplication::processEvents();
    // The test passes if flushing these events does not reach into the destroyed dialog.
    QApplication::processEvents();
}

TEST_F(ConfigDialogTest, TheSettingsSheetIsFollowedByPruningAndANewScan)
{
    AddPictures({"old.jpg", "mid.jpg", "new.jpg"});
    RunDialog([](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 3); }));
        // Restricting to two downloaded images: of the catalogue order old, mid, new, only mid and
        // new should remain.
        app::CSettingsStore::Write(settings::bCheckDatabaseRestricted, 1);
        app::CSettingsStore::Write(settings::bCheckDownloadImagesMax, 1);
        app::CSettingsStore::Write(settings::iDownloadImagesMax, 2);
        app::CSettingsStore::Write(settings::PictureLastUpdate, std::string("12/1/2026 10:00:00"));
        // Queued before OnSettings, so it fires inside the sheet's modal run and cancels it.
        QTimer::singleShot(0, [] {
            auto* sheet = qobject_cast<config::CPropertySheetOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            sheet->reject();
        });
        dialog.OnSettings();
        // Even a cancelled sheet resets the picture stamp and is followed by pruning and a rescan
        // down to two pictures.
        EXPECT_EQ(app::CSettingsStore::ReadString(settings::PictureLastUpdate), app::kLongAgo);
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
    });
    EXPECT_FALSE(std::filesystem::exists(dir.file("old.jpg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("new.jpg")));
}

TEST_F(ConfigDialogTest, DeleteCompletelyEmptiesTheThumbnailsAtOnce)
{
    AddPictures({"one.jpg", "two.jpg"});
    // Answers Yes to every message box, which confirms the delete.
    configtest::MessageRecorder messages(platform::MessageResult::Yes);
    RunDialog([](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        int itemsWhileOpen = -1;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<config::CPropertySheetOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            // Page 2 holds the Images controls.
            sheet->SetActivePage(2);
            sheet->ImagesPage()->Control<QAbstractButton>(config::CPropertyPageImages::kDeleteAll)->click();
            // Waits for the rescan the delete starts, while the sheet is still open.
            WaitUntil([&] { return !dialog.Grid().LoaderRunning(); });
            itemsWhileOpen = List(dialog)->count();
            sheet->reject();
        });
        dialog.OnSettings();
        // The list was already empty before the sheet closed, not only afterwards.
        EXPECT_EQ(itemsWhileOpen, 0);
        EXPECT_TRUE(dialog.Grid().FileNames().empty());
    });
}

TEST_F(ConfigDialogTest, PicturesALimitWouldRemoveAreDimmedWhileTheLimitIsEdited)
{
    // No stored restriction, so nothing is dimmed until the page's unsaved choice or an explicit
    // forecast sets a limit.
    app::CSettingsStore::Write(settings::bCheckDatabaseRestricted, 0);
    AddPictures({"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}); // oldest first
    RunDialog([this](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 5); }));
        auto dimmed = [&dialog, this] {
            std::vector<std::string> names;
            for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}) {
                if (dialog.Grid().IsOverLimit(IndexOf(dialog, name)))
                    names.push_back(name);
            }
            return names;
        };
        EXPECT_TRUE(dimmed().empty());
        const int first = IndexOf(dialog, "p1.jpg");
        // Icon of the oldest picture before any forecast, kept to compare with its dimmed icon.
        const QImage normal = List(dialog)->item(first)->icon().pixmap(100, 100).toImage();

        // The Images page's unsaved choice, keep the three newest, shows at once.
        std::vector<std::string> whileEditing;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<config::CPropertySheetOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            sheet->SetActivePage(2);
            auto* page = sheet->ImagesPage();
            // Turns on the restriction and the count limit before typing the count.
            page->Control<QAbstractButton>(config::CPropertyPageImages::kRestrict)->click();
            page->Control<QAbstractButton>(config::CPropertyPageImages::kLimitCount)->click();
            auto* field = page->Control<QLineEdit>(config::CPropertyPageImages::kMaxImagesField);
            field->setText("3");
            // setText does not emit textEdited, so the signal is raised by hand to reach the
            // page's live forecast.
            emit field->textEdited("3");
            whileEditing = dimmed();
            sheet->reject();
        });
        dialog.OnSettings();
        // Five pictures with three kept: the two oldest, p1 and p2, are over the limit.
        EXPECT_EQ(whileEditing, (std::vector<std::string>{"p1.jpg", "p2.jpg"}));
        // After Cancel the stored limit (none) counts again, and nothing was deleted.
        EXPECT_TRUE(dimmed().empty());
        EXPECT_TRUE(std::filesystem::exists(dir.file("p1.jpg")));

        // A forecast set directly on the grid dims the same two, gives them a tooltip and changes
        // their icon while the newest stays untouched; DatabaseLimit::None restores the icon of
        // the saved image.
        dialog.Grid().ShowPruneForecast(database::DatabaseLimit::Count(3));
        EXPECT_EQ(dimmed(), (std::vector<std::string>{"p1.jpg", "p2.jpg"}));
        EXPECT_EQ(List(dialog)->item(first)->toolTip(),
                  "Will be deleted at the next clean-up: the database keeps only the 3 newest images.");
        EXPECT_NE(List(dialog)->item(first)->icon().pixmap(100, 100).toImage(), normal);
        EXPECT_TRUE(List(dialog)->item(IndexOf(dialog, "p5.jpg"))->toolTip().isEmpty());
        dialog.Grid().ShowPruneForecast(database::DatabaseLimit::None());
        EXPECT_TRUE(dimmed().empty());
        EXPECT_EQ(List(dialog)->item(first)->icon().pixmap(100, 100).toImage(), normal);
    });
}

TEST_F(ConfigDialogTest, ADownloadStopsTheFolderWatchThenPrunesAndScans)
{
    AddPictures({"old.jpg", "mid.jpg"});
    RunDialog([this](CZandoroPVDlg& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 2); }));
        bool ran = false;
        // The download window is replaced by this callback, which must receive the dialog as its
        // parent.
        dialog.SetDownloadWindow([&](QWidget* parent) {
            ran = parent == &dialog;
            // The update stores a picture; the watch does not run meanwhile.
            AddPictures({"new.jpg", "newer.jpg"});
            // Waits 1.5 seconds, longer than the watch's one-second timer; the grid still holding
            // two names shows the watch was stopped during the download.
            configtest::WaitUntil([] { return false; }, 1500);
            EXPECT_EQ(dialog.Grid().FileNames().size(), 2u);
            // Lowering the limit to three before the download returns makes pruning drop old, the
            // oldest of the four pictures.
            app::CSettingsStore::Write(settings::iDownloadImagesMax, 3);
        });
        Button(dialog, CZandoroPVDlg::kDownloadButton)->click();
        EXPECT_TRUE(ran);
        // Pruned to the three newest at once, and the scan saw the change.
        EXPECT_FALSE(std::filesystem::exists(dir.file("old.jpg")));
        // Right after the click the new scan already has the three names but is still loading
        // their thumbnails.
        EXPECT_EQ(dialog.Grid().FileNames().size(), 3u);
        EXPECT_TRUE(dialog.Grid().LoaderRunning());
        ASSERT_TRUE(WaitUntil([&] { return Loaded(dialog, 3); }));
    });
}

TEST_F(ConfigDialogTest, HomePageButtonsOpenTheirAddresses)
{
    app::CSettingsStore::Write(settings::strHomePage, std::string("http://news.test/"));
    app::CSettingsStore::Write(settings::strMakerHomePage, std::string("http://maker.test/"));
    UrlRecorder urls;
    RunDialog([](CZandoroPVDlg& dialog) {
        Button(dialog, CZandoroPVDlg::kNewsSiteButton)->click();
        Button(dialog, CZandoroPVDlg::kMakerSiteButton)->click();
    });
    // Both buttons open their addresses through QDesktopServices, in click order.
    EXPECT_EQ(urls.opened, (QStringList{"http://news.test/", "http://maker.test/"}));
}

TEST_F(ConfigDialogTest, AboutOpensTheAboutBox)
{
    bool shown = false;
    RunDialog([&shown](CZandoroPVDlg& dialog) {
        // Queued before the click, so it runs inside the about box's modal run and closes it with
        // IDOK.
        QTimer::singleShot(0, [&shown] {
            auto* about = qobject_cast<config::CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            shown = true;
            about->done(config::CAboutDlg::IDOK);
        });
        Button(dialog, CZandoroPVDlg::kAboutButton)->click();
    });
    EXPECT_TRUE(shown);
}

TEST_F(ConfigDialogTest, PreviewStartsTheProgramWithTheSaverArgument)
{
    // A stand-in program that records its arguments.
    const std::string program = dir.file("saver.sh");
    const std::string record = dir.file("arguments");
    // The script writes its arguments to a .part file and renames it, so the waiting test never
    // reads a half-written record.
    testsupport::WriteFile(program, "#!/bin/sh\necho \"$@\" > \"" + record + ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
    // Owner read, write and execute let the dialog start the script.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    configtest::MessageRecorder messages;
    RunDialog([&program](CZandoroPVDlg& dialog) {
        dialog.SetProgramPath(QString::fromStdString(program));
        Button(dialog, CZandoroPVDlg::kPreviewButton)->click();
    });
    ASSERT_TRUE(WaitUntil([&record] { return std::filesystem::exists(record); }));
    // The preview passes -s as its only argument; echo adds the newline.
    EXPECT_EQ(testsupport::ReadFile(record), "-s\n");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ConfigDialogTest, APreviewThatCannotStartSaysSo)
{
    configtest::MessageRecorder messages;
    RunDialog([this](CZandoroPVDlg& dialog) {
        // A path to nothing must produce one message box with an exclamation icon.
        dialog.SetProgramPath(QString::fromStdString(dir.file("no-such-program")));
        Button(dialog, CZandoroPVDlg::kPreviewButton)->click();
    });
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Screensaver preview cannot be launched.");
    EXPECT_EQ(messages.boxes[0].icon, app::MessageIcon::Exclamation);
}

// --- thumbnails and their loader ---

TEST(Thumbnail, PicturesAreSqueezedIntoTheirBoxInsideARaisedEdge)
{
    configtest::EnsureApplication();
    testsupport::TempDir dir;
    struct Case {
        int width, height;
        QRect box;
    };
    // Landscape pictures get a 100 x 70 box 15 pixels from the top, all others, square included, a
    // 70 x 100 box 15 pixels from the left. Since 300 x 200 and 1600 x 1200 land in the same box,
    // the picture is stretched to fill it whatever its aspect.
    const Case cases[] = {
        {300, 200, QRect(0, 15, 100, 70)},
        {200, 300, QRect(15, 0, 70, 100)},
        {200, 200, QRect(15, 0, 70, 100)},
        {1600, 1200, QRect(0, 15, 100, 70)},
    };
    PLAnyPicDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(config::ThumbnailBox(c.width, c.height), c.box);
        // A picture of its own each: the thumbnail cache knows a file by its name and
        // its time, which has whole seconds only.
        const std::string path = dir.file("p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg");
        WritePicture(path, c.width, c.height, QColor(0, 0, 255));
        const QImage thumbnail = config::LoadThumbnail(decoder, path);
        ASSERT_EQ(thumbnail.size(), QSize(100, 100));
        // Inside the box the picture, outside it white, on the rim the edge.
        const QRect inner = c.box.adjusted(2, 2, -3, -3);
        for (const QPoint p : {inner.topLeft(), inner.bottomRight(), inner.center()})
            EXPECT_GE(QColor(thumbnail.pixel(p)).blue(), 250) << p.x() << "," << p.y();
        EXPECT_LT(QColor(thumbnail.pixel(inner.center())).red(), 10);
        // A point in the white strip beside the box: above it for landscape, left of it for
        // portrait.
        const QPoint outside = c.box.left() == 0 ? QPoint(50, 8) : QPoint(8, 50);
        EXPECT_EQ(thumbnail.pixel(outside), qRgb(255, 255, 255));
        // Fixed edge colours: 227 at the top-left corner, white just inside it, 105 at the
        // bottom-right corner.
        EXPECT_EQ(thumbnail.pixel(99, 99), qRgb(105, 105, 105));
        EXPECT_EQ(thumbnail.pixel(1, 1), qRgb(255, 255, 255));
        EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(227, 227, 227));
    }
    testsupport::WriteFile(dir.file("bad.jpg"), "\xFF\xD8 broken");
    // A broken JPEG and a missing file both yield a null image rather than an error.
    EXPECT_TRUE(config::LoadThumbnail(decoder, dir.file("bad.jpg")).isNull());
    EXPECT_TRUE(config::LoadThumbnail(decoder, dir.file("missing.jpg")).isNull());
}

TEST(ThumbnailLoader, PostsNothingOnceAskedToStopButStoresWhatItMade)
{
    configtest::EnsureApplication();
    testsupport::TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("p" + std::to_string(i) + ".jpg");
        WritePicture(dir.file(names.back()), 800, 600, Qt::green);
    }
    // The context receives the posted callbacks; destroying it after the stop discards any still
    // queued.
    auto context = std::make_unique<QObject>();
    int begun = 0;
    std::vector<int> done;
    bool finished = false;
    config::CThumbnailLoader::Callbacks callbacks;
    callbacks.begin = [&](int) { ++begun; };
    callbacks.done = [&](int index, const QImage&) { done.push_back(index); };
    callbacks.finished = [&] { finished = true; };
    config::CThumbnailLoader loader(dir.path(), names, context.get(), callbacks);
    // Stops once at least two thumbnails have arrived, while most of the thirty are still left.
    ASSERT_TRUE(WaitUntil([&] { return done.size() >= 2; }));
    loader.RequestStop();
    const std::vector<int> doneAtStop = done;
    context.reset(); // posted calls go with their context
    // Allows thirty times the stop wait for the workers to end.
    EXPECT_TRUE(loader.WaitForEnd(config::CThumbnailLoader::kStopWaitMs * 30));
    QApplication::processEvents();
    // No done callback arrived after the stop, and finished never ran.
    EXPECT_EQ(done, doneAtStop);
    EXPECT_LT(done.size(), 30U);
    EXPECT_FALSE(finished);
    // A dialog closed while loading keeps the shared thumbnails it made.
    for (const int index : done)
        EXPECT_TRUE(std::filesystem::exists(
            util::CachedThumbnailPath(dir.file(names[static_cast<std::size_t>(index)]), util::ThumbnailSize::Normal)))
            << names[static_cast<std::size_t>(index)];
}

TEST(ThumbnailLoader, DeliversEveryPictureOnceThenFinishes)
{
    configtest::EnsureApplication();
    testsupport::TempDir dir;
    // The missing file is still delivered, with a null image, and finished comes only after all
    // three.
    const std::vector<std::string> names = {"a.jpg", "missing.jpg", "c.jpg"};
    WritePicture(dir.file("a.jpg"), 40, 30, Qt::red);
    WritePicture(dir.file("c.jpg"), 30, 40, Qt::red);
    QObject context;
    std::vector<std::pair<int, bool>> results;
    std::vector<int> begun;
    bool finished = false;
    config::CThumbnailLoader::Callbacks callbacks;
    callbacks.begin = [&](int index) { begun.push_back(index); };
    callbacks.done = [&](int index, const QImage& image) { results.emplace_back(index, !image.isNull()); };
    callbacks.finished = [&] { finished = true; };
    config::CThumbnailLoader loader(dir.path(), names, &context, callbacks);
    ASSERT_TRUE(WaitUntil([&] { return finished; }));
    // Workers take pictures in turn; their results may arrive in any order.
    std::sort(begun.begin(), begun.end());
    std::sort(results.begin(), results.end());
    EXPECT_EQ(begun, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(results, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}}));
    // The shared thumbnails follow once every picture is handed over.
    EXPECT_TRUE(loader.WaitForEnd(config::CThumbnailLoader::kStopWaitMs * 30));
    for (const char* name : {"a.jpg", "c.jpg"})
        EXPECT_TRUE(std::filesystem::exists(util::CachedThumbnailPath(dir.file(name), util::ThumbnailSize::Normal)))
            << name;
}

}

#include "ConfigDialogTest.moc"
