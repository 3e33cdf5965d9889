// The settings sheet on Qt's offscreen platform: pages, rules, range checks,
// questions and what OK, Apply and Cancel write.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "config/CPropertyPageImages.h"
#include "config/CPropertyPageScreenZandoroPV.h"
#include "config/CPropertyPageTicker.h"
#include "config/CPropertyPageWallpaper.h"
#include "config/CPropertySheetOptions.h"
#include "config/CUpDownCtrl.h"
#include "database/DatabaseLimit.h"
#include "platform/CAppServices.h"
#include "platform/IdleWatcherAutostart.h"
#include "support/TempDir.h"
#include "wallpaper/CWallpaperHelper.h"

namespace {

using config::CPropertyPage;
using config::CPropertyPageImages;
using config::CPropertyPageScreenZandoroPV;
using config::CPropertyPageTicker;
using config::CPropertySheetOptions;
using configtest::WaitUntil;
using platform::MessageResult;
namespace settings = app::Settings;

// Tab indices in sheet order, passed to SetActivePage and Page; the language test expects tab
// titles in this same order.
enum Page { kCommon, kNewsflash, kImages, kWallpaper };

class SettingsSheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts with no stored settings, English texts, and the database folder in a
        // fresh temporary directory, so pictures and the catalogue written by tests stay there.
        configtest::EnsureApplication();
        configtest::ForgetSettings();
        setenv("LANGUAGE", "en", 1);
        app::AppContext::SetDatabaseFolderPath(dir.path());
    }
    // The language test changes LANGUAGE; resetting it here keeps a failed case from leaving
    // German texts for the next test.
    void TearDown() override { setenv("LANGUAGE", "en", 1); }

    // Opens a sheet, runs `body` inside its modal run; the body closes it.
    static void RunSheet(const std::function<void(CPropertySheetOptions&)>& body)
    {
        // DoModal blocks in its own event loop, so the body is queued with a zero timer and runs
        // once that loop is running; a sheet still visible afterwards is rejected so DoModal
        // always returns. Capturing by reference holds because the lambda runs inside DoModal,
        // while `sheet` and `body` are alive.
        CPropertySheetOptions sheet;
        QTimer::singleShot(0, &sheet, [&sheet, &body] {
            body(sheet);
            if (sheet.isVisible())
                sheet.reject();
        });
        sheet.DoModal();
    }

    template <typename T>
    static T* Control(CPropertySheetOptions& sheet, int page, int id)
    {
        // Activating the page first initialises it, so the control holds its stored value when
        // looked up, and the page then counts as shown when OK writes the settings.
        sheet.SetActivePage(page);
        return sheet.Page(page)->Control<T>(id);
    }
    static void Press(CPropertySheetOptions& sheet, int id)
    {
        // The sheet's buttons carry their id, written in decimal, as object name.
        sheet.findChild<QPushButton*>(QString::number(id))->click();
    }
    // The field loses the focus, as Tab does.
    static void Leave(QLineEdit* field)
    {
        // A FocusOut sent straight to the field runs its leave-time check without moving real
        // focus.
        QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &event);
    }
    static bool Stored(const app::SettingDef& setting)
    {
        // Reads the INI file directly and tests only whether the key is present, which tells
        // "never written" apart from "written with the default", something ReadInt cannot.
        QSettings file(QString::fromStdString(app::CSettingsStore::GetSettingsFilePath()), QSettings::IniFormat);
        return file.contains(QString::fromLatin1(setting.section) + "/" + QString::fromLatin1(setting.key));
    }

    testsupport::TempDir dir;
};

TEST_F(SettingsSheetTest, OpensOnThePageItClosedOnAlsoAfterCancel)
{
    int first = -1;
    RunSheet([&](CPropertySheetOptions& sheet) {
        first = sheet.ActivePage();
        EXPECT_TRUE(sheet.SetActivePage(kImages));
        // Cancel still records the active page, so the next sheet opens on it.
        Press(sheet, CPropertySheetOptions::kCancel);
    });
    EXPECT_EQ(first, kCommon);
    // DefPage is stored as kImages though the sheet was cancelled.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::DefPage), kImages);
    RunSheet([](CPropertySheetOptions& sheet) {
        EXPECT_EQ(sheet.ActivePage(), kImages);
        EXPECT_TRUE(sheet.Page(kImages)->IsInitialised());
        // Only the page the sheet opens on is built; kCommon is never initialised in this run.
        EXPECT_FALSE(sheet.Page(kCommon)->IsInitialised());
    });
}

TEST_F(SettingsSheetTest, ANumberOutOfRangeIsRefusedAndCorrectedWhenTheFieldIsLeft)
{
    configtest::MessageRecorder messages;
    RunSheet([&](CPropertySheetOptions& sheet) {
        auto* period = Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod);
        // The display period field shows its default of 15; its range is 10..300.
        EXPECT_EQ(period->text(), "15");
        struct Case {
            const char* typed;
            const char* message;
            const char* after;
        };
        // An out-of-range number is clamped to the nearest bound after the message, 5 to 10 and
        // 301 to 300; text that is not a number brings back the value before, here the 300 left by
        // the row above, so the rows depend on their order.
        const Case cases[] = {
            {"5", "Please enter an integer between 10 and 300.", "10"},
            {"301", "Please enter an integer between 10 and 300.", "300"},
            {"abc", "Please enter an integer.", "300"}, // the previous value
            {"120", nullptr, "120"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Cleared for each row, so each row sees only its own box.
            messages.boxes.clear();
            period->setText(QString::fromLatin1(c.typed));
            Leave(period);
            if (c.message) {
                ASSERT_EQ(messages.boxes.size(), 1u);
                EXPECT_EQ(messages.boxes[0].text, c.message);
                EXPECT_EQ(messages.boxes[0].icon, app::MessageIcon::Exclamation);
            } else {
                EXPECT_TRUE(messages.boxes.empty());
            }
            EXPECT_EQ(period->text(), QString::fromLatin1(c.after));
        }
        // The images limit: 0 and below become 1.
        auto* count = Control<QLineEdit>(sheet, kImages, CPropertyPageImages::kMaxImagesField);
        count->setText("-4");
        Leave(count);
        EXPECT_EQ(count->text(), "1");
    });
}

TEST_F(SettingsSheetTest, ARefusedNumberKeepsTheSheetOnItsPage)
{
    configtest::MessageRecorder messages;
    RunSheet([&](CPropertySheetOptions& sheet) {
        auto* period = Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod);
        // 7 is below the range; without Leave it is checked when the page is left and again on OK,
        // one box each, hence two boxes.
        period->setText("7");
        EXPECT_FALSE(sheet.SetActivePage(kImages));
        EXPECT_EQ(sheet.ActivePage(), kCommon);
        Press(sheet, CPropertySheetOptions::kOk);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(messages.boxes.size(), 2u);
    });
    // Nothing is written: OK was refused and the sheet was then closed by reject.
    EXPECT_FALSE(Stored(settings::iDisplayPeriod));
}

// Closes every real message box as it appears and keeps its text: a real box takes
// the focus from the field, as the hook's answer does not.
class BoxCloser {
public:
    // Every 10 ms it looks at the active modal widget and, when that is a QMessageBox, records its
    // text and accepts it, ending the box's own modal loop so the test can go on. A closer acts on
    // every box for as long as it lives, so a test scopes it to one case.
    BoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    // Texts in the order the boxes appeared.
    QStringList texts;

private:
    QTimer m_timer;
};

TEST_F(SettingsSheetTest, TypedDigitsCountAsAChange)
{
    RunSheet([](CPropertySheetOptions& sheet) {
        auto* apply = sheet.findChild<QPushButton*>(QString::number(CPropertySheetOptions::kApply));
        auto* period = Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod);
        // Apply starts disabled, as nothing has changed yet.
        ASSERT_FALSE(apply->isEnabled());
        period->selectAll();
        QTest::keyClicks(period, "45");
        EXPECT_EQ(period->text(), "45");
        EXPECT_TRUE(apply->isEnabled());

        // The Images page's limit follows each typed digit and each deleted one.
        std::vector<long long> limits;
        // Only count limits are recorded; the signal can carry other kinds of limit too.
        QObject::connect(&sheet, &CPropertySheetOptions::limitChanged, [&limits](const database::DatabaseLimit& limit) {
            if (limit.kind == database::DatabaseLimit::Kind::Count)
                limits.push_back(limit.value);
        });
        auto* count = Control<QLineEdit>(sheet, kImages, CPropertyPageImages::kMaxImagesField);
        count->selectAll();
        QTest::keyClicks(count, "37");
        QTest::keyClick(count, Qt::Key_Backspace);
        // One signal per edit: "3", then "37", then "3" again after Backspace; the first value is
        // 3 because the typed digit replaced the selected text.
        EXPECT_EQ(limits, (std::vector<long long>{3, 37, 3}));
    });
}

TEST_F(SettingsSheetTest, ARefusedNumberShowsItsMessageOnceOnOkOrEnter)
{
    struct Case {
        const char* name;
        std::function<void(CPropertySheetOptions&, QLineEdit*)> confirm;
    };
    // Both ways of confirming must show the refusal exactly once; a real box takes the focus from
    // the field, and that focus-out must not bring a second message.
    const Case cases[] = {
        {"Enter", [](CPropertySheetOptions&, QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }},
        {"OK", [](CPropertySheetOptions& sheet, QLineEdit*) { Press(sheet, CPropertySheetOptions::kOk); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh closer per case, so its timer and texts belong to that case only.
        BoxCloser boxes;
        RunSheet([&](CPropertySheetOptions& sheet) {
            auto* period = Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod);
            period->setFocus();
            // Focus may not arrive at once, so the test waits for it instead of checking straight
            // away.
            ASSERT_TRUE(WaitUntil([period] { return period->hasFocus(); }));
            period->selectAll();
            QTest::keyClicks(period, "5");
            c.confirm(sheet, period);
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(boxes.texts.join(" | ").toStdString(), "Please enter an integer between 10 and 300.");
            // The field keeps what was typed, selected for the correction.
            EXPECT_EQ(period->text().toStdString(), "5");
            // Cancel ends the sheet, so the refused value is never stored.
            Press(sheet, CPropertySheetOptions::kCancel);
        });
        EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(" | ").toStdString();
        EXPECT_FALSE(Stored(settings::iDisplayPeriod));
    }
}

TEST_F(SettingsSheetTest, OkWritesThePagesThatWereShownAndApplyFollowsChanges)
{
    RunSheet([](CPropertySheetOptions& sheet) {
        auto* apply = sheet.findChild<QPushButton*>(QString::number(CPropertySheetOptions::kApply));
        // Showing the pages changes nothing.
        for (const int page : {kNewsflash, kImages, kWallpaper, kCommon})
            sheet.SetActivePage(page);
        // Visiting every page fills the controls with stored values, which must not count as a
        // change.
        EXPECT_FALSE(apply->isEnabled());
        Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod)->setText("45");
        Control<QCheckBox>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisableSound)->click();
        EXPECT_TRUE(apply->isEnabled());
        Control<QSlider>(sheet, kNewsflash, CPropertyPageTicker::kInterval)->setValue(20);
        // The interval label follows the slider at once.
        EXPECT_EQ(Control<QLabel>(sheet, kNewsflash, CPropertyPageTicker::kIntervalValue)->text(), "20");
        Press(sheet, CPropertySheetOptions::kApply);
        // Apply writes the changes and then disables itself until the next change.
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iDisplayPeriod), 45);
        Press(sheet, CPropertySheetOptions::kOk);
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iDisplayPeriod), 45);
    EXPECT_TRUE(app::CSettingsStore::ReadFlag(settings::bCheckDisableSound));
    // ColorRed is stored though never touched: OK writes the values of all shown pages, untouched
    // ones included.
    EXPECT_TRUE(Stored(settings::ColorRed));
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iUpdateInterval), 20);
}

// A stand-in zandoro-idle first on PATH that leaves a mark when it starts; PATH
// and the user's autostart entry are put back when it goes.
class StandInWatcher {
public:
    // Writes a shell script named like the watcher into a temporary directory and puts that
    // directory first on PATH, so a lookup through PATH finds it; the script only creates the
    // started mark. m_dir is declared before m_oldPath and so exists before this body runs.
    StandInWatcher()
        : m_oldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        const std::string program = m_dir.file("zandoro-idle");
        testsupport::WriteFile(program, "#!/bin/sh\n: > '" + StartedMark() + "'\n");
        // owner_all makes the script executable for the owner.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        setenv("PATH", (m_dir.path() + ":" + m_oldPath).c_str(), 1);
    }
    // Puts PATH back and deletes the autostart entry, which the sheet writes at its usual location
    // during the test.
    ~StandInWatcher()
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove(platform::IdleWatcherAutostartPath());
    }
    std::string StartedMark() const { return m_dir.file("started"); }

private:
    testsupport::TempDir m_dir;
    std::string m_oldPath;
};

TEST_F(SettingsSheetTest, TheCommonPagesNewSettingsShowTheirDefaultsAndAreWritten)
{
    using Common = CPropertyPageScreenZandoroPV;
    const StandInWatcher watcher;
    RunSheet([](CPropertySheetOptions& sheet) {
        auto* idle = Control<QCheckBox>(sheet, kCommon, Common::kStartWhenIdle);
        auto* minutes = Control<QLineEdit>(sheet, kCommon, Common::kIdleMinutes);
        auto* monitors = Control<QComboBox>(sheet, kCommon, Common::kOtherMonitors);
        auto* motion = Control<QComboBox>(sheet, kCommon, Common::kReduceMotion);
        EXPECT_FALSE(idle->isChecked());
        // Defaults on a fresh store: idle start off with 10 minutes, fill wide screens on, clock
        // off, other monitors "Black" out of three choices, motion following the desktop.
        EXPECT_EQ(minutes->text(), "10");
        // The minutes count only with the box ticked.
        EXPECT_FALSE(minutes->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>(sheet, kCommon, Common::kFillWideScreens)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(sheet, kCommon, Common::kShowClock)->isChecked());
        EXPECT_EQ(monitors->count(), 3);
        EXPECT_EQ(monitors->currentText(), "Black");
        EXPECT_EQ(motion->currentText(), "Follow the desktop");

        idle->click();
        EXPECT_TRUE(minutes->isEnabled());
        minutes->setText("25");
        Control<QCheckBox>(sheet, kCommon, Common::kFillWideScreens)->click();
        Control<QCheckBox>(sheet, kCommon, Common::kShowClock)->click();
        // The chosen indices are what gets stored: 2 for other monitors and 1 for reduce motion.
        monitors->setCurrentIndex(2);
        motion->setCurrentIndex(1);
        Press(sheet, CPropertySheetOptions::kOk);
    });
    EXPECT_TRUE(app::CSettingsStore::ReadFlag(settings::bStartWhenIdle));
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iStartWhenIdleMinutes), 25);
    // Ticking wrote the watcher's autostart entry and started it.
    EXPECT_TRUE(std::filesystem::exists(platform::IdleWatcherAutostartPath()));
    // The program is started asynchronously, so the test polls for its mark instead of checking
    // once.
    EXPECT_TRUE(WaitUntil([&watcher] { return std::filesystem::exists(watcher.StartedMark()); }));
    EXPECT_FALSE(app::CSettingsStore::ReadFlag(settings::bFillWideScreens));
    EXPECT_TRUE(app::CSettingsStore::ReadFlag(settings::bShowClock));
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iOtherMonitors), 2);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iReduceMotion), 1);
}

TEST_F(SettingsSheetTest, UntickingRemovesTheWatchersEntryAndAMissingWatcherKeepsTheBoxAsItWas)
{
    using Common = CPropertyPageScreenZandoroPV;
    {
        const StandInWatcher watcher;
        // Starts with the setting ticked and an entry present, so unticking has something to
        // remove.
        app::CSettingsStore::Write(settings::bStartWhenIdle, 1);
        const std::filesystem::path entry = platform::IdleWatcherAutostartPath();
        std::filesystem::create_directories(entry.parent_path());
        testsupport::WriteFile(entry, "[Desktop Entry]\n");
        RunSheet([](CPropertySheetOptions& sheet) {
            Control<QCheckBox>(sheet, kCommon, Common::kStartWhenIdle)->click();
            Press(sheet, CPropertySheetOptions::kOk);
        });
        EXPECT_FALSE(app::CSettingsStore::ReadFlag(settings::bStartWhenIdle));
        EXPECT_FALSE(std::filesystem::exists(platform::IdleWatcherAutostartPath()));
    }
    // No zandoro-idle anywhere: the user is told, the box stays unticked in the
    // settings, the minutes are kept.
    configtest::MessageRecorder messages;
    // PATH has been put back by now, so the watcher program is not found when the box is ticked.
    RunSheet([](CPropertySheetOptions& sheet) {
        Control<QCheckBox>(sheet, kCommon, Common::kStartWhenIdle)->click();
        Control<QLineEdit>(sheet, kCommon, Common::kIdleMinutes)->setText("15");
        Press(sheet, CPropertySheetOptions::kOk);
    });
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("zandoro-idle"), std::string::npos);
    EXPECT_FALSE(app::CSettingsStore::ReadFlag(settings::bStartWhenIdle));
    // The minutes are written although the tick is refused.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iStartWhenIdleMinutes), 15);
    EXPECT_FALSE(std::filesystem::exists(platform::IdleWatcherAutostartPath()));
}

TEST_F(SettingsSheetTest, StoredChoicesAreShownAndOnesOutsideTheListFallBackToTheDefault)
{
    using Common = CPropertyPageScreenZandoroPV;
    // 1 is a valid monitors choice and shown as is; 7 is outside the motion list and falls back to
    // index 0; 500 is above the minutes range of 1..120.
    app::CSettingsStore::Write(settings::iOtherMonitors, 1);
    app::CSettingsStore::Write(settings::iReduceMotion, 7);
    app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, 500);
    RunSheet([](CPropertySheetOptions& sheet) {
        EXPECT_EQ(Control<QComboBox>(sheet, kCommon, Common::kOtherMonitors)->currentIndex(), 1);
        EXPECT_EQ(Control<QComboBox>(sheet, kCommon, Common::kReduceMotion)->currentIndex(), 0);
        // A damaged number is refused like any other, also in the disabled field.
        configtest::MessageRecorder messages;
        // The minutes field is disabled because the box is unticked, yet OK still checks it and
        // refuses.
        Press(sheet, CPropertySheetOptions::kOk);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, "Please enter an integer between 1 and 120.");
        Control<QLineEdit>(sheet, kCommon, Common::kIdleMinutes)->setText("30");
        Press(sheet, CPropertySheetOptions::kOk);
    });
    // OK writes the fallback index 0 over the stored 7.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iReduceMotion), 0);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iStartWhenIdleMinutes), 30);
}

TEST_F(SettingsSheetTest, APageThatWasNeverShownWritesNothing)
{
    RunSheet([](CPropertySheetOptions& sheet) {
        // Only kCommon is activated; the other pages stay unshown, so their keys must be absent
        // from the file afterwards.
        Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod)->setText("45");
        Press(sheet, CPropertySheetOptions::kOk);
    });
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iDisplayPeriod), 45);
    EXPECT_FALSE(Stored(settings::iUpdateInterval));
    EXPECT_FALSE(Stored(settings::iDownloadImagesMax));
    EXPECT_FALSE(Stored(settings::iCycleWallpaper));
}

TEST_F(SettingsSheetTest, CancelWritesNothing)
{
    RunSheet([](CPropertySheetOptions& sheet) {
        Control<QLineEdit>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDisplayPeriod)->setText("45");
        Press(sheet, CPropertySheetOptions::kCancel);
    });
    EXPECT_FALSE(Stored(settings::iDisplayPeriod));
}

TEST_F(SettingsSheetTest, TheImagesPageGreysOutWhatDoesNotApply)
{
    // The count limit is off and the age limit on, so only the age field and its up-down start
    // enabled.
    app::CSettingsStore::Write(settings::bCheckDownloadImagesMax, 0);
    app::CSettingsStore::Write(settings::bCheckDeleteImagesOlderThan, 1);
    RunSheet([](CPropertySheetOptions& sheet) {
        auto enabled = [&sheet](int id) {
            return Control<QWidget>(sheet, kImages, id)->isEnabled();
        };
        using P = CPropertyPageImages;
        EXPECT_TRUE(enabled(P::kMaxAgeField));
        EXPECT_TRUE(enabled(P::kMaxAgeUpDown));
        EXPECT_FALSE(enabled(P::kMaxImagesField));
        EXPECT_FALSE(enabled(P::kMaxSizeField));
        EXPECT_FALSE(enabled(P::kStretchOnly20));

        auto* restrict = Control<QCheckBox>(sheet, kImages, P::kRestrict);
        // Ticking restrict greys every limit choice and field; unticking it brings them back with
        // the age choice still selected.
        restrict->click();
        for (const int id : {P::kLimitCount, P::kLimitAge, P::kLimitSize, P::kMaxImagesField, P::kMaxAgeField,
                             P::kMaxAgeUpDown, P::kDaysLabel, P::kMaxSizeField})
            EXPECT_FALSE(enabled(id)) << id;
        restrict->click();
        EXPECT_TRUE(Control<QRadioButton>(sheet, kImages, P::kLimitAge)->isChecked());
        EXPECT_TRUE(enabled(P::kMaxAgeField));
        EXPECT_FALSE(enabled(P::kMaxImagesField));

        Control<QRadioButton>(sheet, kImages, P::kLimitSize)->click();
        EXPECT_TRUE(enabled(P::kMaxSizeField));
        EXPECT_FALSE(enabled(P::kMaxAgeField));

        // No automatic download greys the interval slider, its value, the scale labels and the
        // days control.
        Control<QCheckBox>(sheet, kImages, P::kNoAutoDownload)->click();
        for (const int id : {P::kInterval, P::kIntervalValue, P::kScaleLow, P::kScaleMiddle, P::kScaleHigh, P::kDays})
            EXPECT_FALSE(enabled(id)) << id;
        Control<QCheckBox>(sheet, kImages, P::kStretch)->click();
        EXPECT_TRUE(enabled(P::kStretchOnly20));
        EXPECT_FALSE(Control<QCheckBox>(sheet, kNewsflash, CPropertyPageTicker::kHideNews)->isChecked());
        // The hide-news box on the Newsflash page greys that page's interval slider in the same
        // way.
        Control<QCheckBox>(sheet, kNewsflash, CPropertyPageTicker::kHideNews)->click();
        EXPECT_FALSE(Control<QWidget>(sheet, kNewsflash, CPropertyPageTicker::kInterval)->isEnabled());
    });
}

TEST_F(SettingsSheetTest, TheUpDownControlStepsOverTheFieldsOwnRange)
{
    RunSheet([](CPropertySheetOptions& sheet) {
        auto* field = Control<QLineEdit>(sheet, kImages, CPropertyPageImages::kMaxImagesField);
        auto* upDown = Control<config::CUpDownCtrl>(sheet, kImages, CPropertyPageImages::kMaxImagesUpDown);
        // The up-down clamps to the field's range of 1..400: 399 steps up to 400 and stays there,
        // 2 steps down to 1 and stays there.
        field->setText("399");
        upDown->Step(+1);
        EXPECT_EQ(field->text(), "400");
        upDown->Step(+1);
        EXPECT_EQ(field->text(), "400");
        field->setText("2");
        upDown->Step(-1);
        upDown->Step(-1);
        EXPECT_EQ(field->text(), "1");
    });
}

TEST_F(SettingsSheetTest, TheOfflineRuleAsksAndNoUnticksIt)
{
    // The recorder answers every question with No until Answer changes it.
    configtest::MessageRecorder messages(MessageResult::No);
    RunSheet([&](CPropertySheetOptions& sheet) {
        auto* offline = Control<QCheckBox>(sheet, kCommon, CPropertyPageScreenZandoroPV::kNoConnectionIfOffline);
        offline->click();
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(messages.boxes[0].icon, app::MessageIcon::Question);
        // rfind from position 0 returns 0 only when the text starts with the prefix.
        EXPECT_EQ(messages.boxes[0].text.rfind("Attention!\n\nThis screen saver", 0), 0u);
        // Answering No leaves the box unticked.
        EXPECT_FALSE(offline->isChecked());
        messages.Answer(MessageResult::Yes);
        offline->click();
        EXPECT_TRUE(offline->isChecked());
        offline->click(); // unticking asks nothing
        EXPECT_EQ(messages.boxes.size(), 2u);
    });
}

TEST_F(SettingsSheetTest, DeleteCompletelyHappensAtOnceEvenIfTheSheetIsCancelled)
{
    // Two pictures and a catalogue listing them, in the database folder set up by SetUp.
    for (const char* name : {"a.jpg", "b.jpg"})
        configtest::WritePicture(dir.file(name), 20, 20, Qt::red);
    configtest::WriteCatalogue(dir.path(), {"a.jpg", "b.jpg"});
    configtest::MessageRecorder messages(MessageResult::No);
    RunSheet([&](CPropertySheetOptions& sheet) {
        int deleted = 0;
        QObject::connect(&sheet, &CPropertySheetOptions::databaseDeleted, [&deleted] { ++deleted; });
        auto* button = Control<QPushButton>(sheet, kImages, CPropertyPageImages::kDeleteAll);
        // Answered No, so the files remain.
        button->click();
        EXPECT_TRUE(std::filesystem::exists(dir.file("a.jpg")));
        messages.Answer(MessageResult::Yes);
        button->click();
        ASSERT_EQ(messages.boxes.size(), 2u);
        EXPECT_EQ(messages.boxes[1].text,
                  "Diese Aktion l\xF6scht alle Bilder in ihrer Bilderdatenbank.\n\nWollen sie das wirklich?");
        // databaseDeleted fires once, for the answer Yes only.
        EXPECT_EQ(deleted, 1);
        Press(sheet, CPropertySheetOptions::kCancel);
    });
    // The files are gone although the sheet was cancelled: the deletion is not held back until OK.
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.jpg")));
}

TEST_F(SettingsSheetTest, TheWallpaperPageShowsTheDesktopsStyleAndOkWritesItAgain)
{
    configtest::WritePicture(dir.file("desk.jpg"), 64, 48, Qt::darkGreen);
    {
        wallpaper::CWallpaperHelper helper;
        // The style is applied before the wallpaper is set; the helper goes out of scope, so later
        // reads ask the desktop anew.
        helper.ApplyStyleTile();
        ASSERT_TRUE(helper.SetWallpaperFromFile(dir.file("desk.jpg")));
    }
    const std::string installed = wallpaper::CWallpaperHelper().GetCurrentWallpaper();
    ASSERT_FALSE(installed.empty());
    RunSheet([](CPropertySheetOptions& sheet) {
        using W = config::CPropertyPageWallpaper;
        EXPECT_TRUE(Control<QRadioButton>(sheet, kWallpaper, W::kTile)->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(sheet, kWallpaper, W::kCenter)->isChecked());
        EXPECT_FALSE(Control<QWidget>(sheet, kWallpaper, W::kCycleField)->isEnabled());
        Control<QCheckBox>(sheet, kWallpaper, W::kAutoCycle)->click();
        EXPECT_TRUE(Control<QWidget>(sheet, kWallpaper, W::kCycleField)->isEnabled());
        // Changed behind the sheet's back: OK writes the page's style all the same.
        wallpaper::CWallpaperHelper().ApplyStyleCenter();
        Press(sheet, CPropertySheetOptions::kOk);
    });
    wallpaper::CWallpaperHelper after;
    EXPECT_TRUE(after.IsTile());
    // The wallpaper file is unchanged; only the style was written again.
    EXPECT_EQ(after.GetCurrentWallpaper(), installed);
    EXPECT_TRUE(app::CSettingsStore::ReadFlag(settings::bAutoCycleWallpaper));
}

TEST_F(SettingsSheetTest, ADesktopThatCannotBeReachedIsReportedOnce)
{
    // Plasma's shell answers on the session bus, and the tests have none.
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    configtest::MessageRecorder messages;
    // The program's own services: the wallpaper helper's messages become boxes too.
    platform::CAppServices services;
    // With these services installed, the wallpaper helper's messages reach the recorder as boxes;
    // they are removed before `services` goes out of scope at the end of the test.
    app::AppContext::SetServices(&services);
    auto okOnWallpaperPage = [](const std::function<void(CPropertySheetOptions&)>& change) {
        RunSheet([&change](CPropertySheetOptions& sheet) {
            sheet.SetActivePage(kWallpaper);
            change(sheet);
            // Apply and then OK within one run: the desktop failure must be reported only once
            // across both.
            Press(sheet, CPropertySheetOptions::kApply);
            Press(sheet, CPropertySheetOptions::kOk);
        });
    };
    okOnWallpaperPage([](CPropertySheetOptions& sheet) {
        Control<QCheckBox>(sheet, kWallpaper, config::CPropertyPageWallpaper::kAutoCycle)->click();
    });
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].icon, app::MessageIcon::Stop);
    EXPECT_NE(messages.boxes[0].text.find("KDE Plasma"), std::string::npos) << messages.boxes[0].text;
    okOnWallpaperPage([](CPropertySheetOptions&) {});
    // A second run with no change reports nothing new.
    EXPECT_EQ(messages.boxes.size(), 1u);
    // Another style chosen by the user is news worth a box.
    okOnWallpaperPage([](CPropertySheetOptions& sheet) {
        Control<QRadioButton>(sheet, kWallpaper, config::CPropertyPageWallpaper::kTile)->click();
    });
    // A style the user changed is reported again.
    EXPECT_EQ(messages.boxes.size(), 2u);
    // The auto-cycle setting was stored although the desktop could not be reached.
    EXPECT_TRUE(app::CSettingsStore::ReadFlag(settings::bAutoCycleWallpaper));
    app::AppContext::SetServices(nullptr);
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
}

TEST_F(SettingsSheetTest, GermanUsersSeeGermanTextsAndNoGermanNewsBox)
{
    struct Case {
        const char* language;
        bool newsBox;
        QStringList titles;
        QString check, tooltipStart;
    };
    // Per language: whether the German-news box is visible, the four tab titles in page order, the
    // description box's text and the start of its tooltip.
    const Case cases[] = {
        {"en", true, {"Common", "Newsflash", "Images", "Wallpaper"}, "Show image description",
         "Show an image description"},
        {"de", false, {"Allgemein", "Nachrichteneinblendungen", "Bilder", "Desktopmotiv"}, "Bildbeschreibung",
         "Blendet eine Bildbeschreibung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before each sheet is built, so that sheet uses the language; TearDown resets it to
        // English.
        setenv("LANGUAGE", c.language, 1);
        RunSheet([&c](CPropertySheetOptions& sheet) {
            auto* tabs = sheet.findChild<QTabWidget*>();
            QStringList titles;
            for (int i = 0; i < tabs->count(); ++i)
                titles << tabs->tabText(i);
            EXPECT_EQ(titles, c.titles);
            EXPECT_EQ(Control<QCheckBox>(sheet, kCommon, CPropertyPageScreenZandoroPV::kShowGermanNews)->isVisible(),
                      c.newsBox);
            auto* description = Control<QCheckBox>(sheet, kCommon, CPropertyPageScreenZandoroPV::kDescription);
            EXPECT_EQ(description->text(), c.check);
            EXPECT_TRUE(description->toolTip().startsWith(c.tooltipStart));
            // Long tooltips wrap.
            auto* age = Control<QRadioButton>(sheet, kImages, CPropertyPageImages::kLimitAge);
            // Wrapping shows as a newline in the tooltip text.
            EXPECT_TRUE(age->toolTip().contains('\n'));
        });
    }
}

}
