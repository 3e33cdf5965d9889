// Runs zandoro-saver -c on a folder of 50 pictures under Xvfb with a window
// manager: looks at the dialog in English and German, clicks a thumbnail, opens
// the settings sheet, changes the display period and checks the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QColor>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "XServerRun.h"
#include "e2e/E2eSupport.h"
#include "support/StopProcess.h"
#include "support/TempDir.h"

namespace settings = app::Settings;

namespace {

using e2e::Distance;

constexpr int kPictures = 50;
// The dialog's and the sheet's size in dialog units: positions inside them scale
// with the window's real size, whatever the font.
constexpr int kDialogUnitsWide = 498;
constexpr int kDialogUnitsHigh = 210;

QColor PictureColour(int i)
{
    return QColor::fromHsv((i * 47) % 360, 200, 220);
}

void PrepareFolder(const std::string& folder)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = folder + "/pic" + std::to_string(i) + ".jpg";
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(PictureColour(i));
        image.save(QString::fromStdString(path), "JPEG", 95);
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"20000\" ft=\"" + std::to_string(1700000000 + i * 60)
               + "\" l=\"http://pictures.example/" + std::to_string(i) + ".jpg\" n=\"" + path + "\"/>";
    }
    xml += "</DATABASE>";
    testsupport::WriteFile(folder + "/pic_info.xml", xml);
}

class ConfigRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2e::EnsureCoreApplication("config_e2e_test");
        if (const char* missing = e2e::MissingTool({"Xvfb", "xdotool", "import", "openbox"}))
            GTEST_SKIP() << missing << " is not installed";
        StartXvfb();
        ASSERT_TRUE(e2e::StartOpenbox(windowManager, env));
    }

    void TearDown() override
    {
        for (QProcess* process : {&program, &windowManager})
            testsupport::StopProcess(*process);
    }

    void StartXvfb()
    {
        ASSERT_TRUE(xserver.Start(QSize(1280, 1024))) << "Xvfb gave no display number";
        env = xserver.Env();
    }

    // Runs a tool to its end; its standard output, or nothing when it failed.
    QString Run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tool, arguments);
        if (!process.waitForFinished(e2e::kGenerousMs) || process.exitCode() != 0)
            return {};
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // The first window named `name`, once it is shown; "" when none came.
    QString WaitForWindow(const QString& name)
    {
        const QString found = Run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), name});
        return found.section(QLatin1Char('\n'), 0, 0);
    }

    // True while the window `id` is mapped and viewable.
    bool WindowVisible(const QString& id)
    {
        return Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'))
            .contains(id);
    }

    // The window's client area on the screen. Its place is taken from the pointer
    // moved to the window's corner: under a reparenting window manager the
    // geometry query reports the frame's offset twice.
    QRect Geometry(const QString& window)
    {
        auto values = [](const QString& shell) {
            QMap<QString, int> map;
            for (const QString& line : shell.split(QLatin1Char('\n')))
                map[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1).toInt();
            return map;
        };
        const auto size = values(Run(QStringLiteral("xdotool"),
                                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("0"), QStringLiteral("0")});
        const auto corner = values(Run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"),
                                                                   QStringLiteral("--shell")}));
        return QRect(corner.value("X"), corner.value("Y"), size.value("WIDTH"), size.value("HEIGHT"));
    }

    // A point given in the dialog's units, on the screen.
    static QPoint At(const QRect& window, double unitsX, double unitsY)
    {
        return window.topLeft()
               + QPoint(static_cast<int>(unitsX * window.width() / kDialogUnitsWide),
                        static_cast<int>(unitsY * window.height() / kDialogUnitsHigh));
    }

    void Click(QPoint point)
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                        QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    void Keys(const QStringList& keys)
    {
        Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                   QStringLiteral("50")} + keys);
    }

    // A screenshot of the whole screen, kept in the build folder to be looked at.
    QImage Screenshot(const QString& name)
    {
        const QString file = QString::fromLocal8Bit(std::getenv("ZANDORO_BINARY_DIR")) + "/tests/e2e/" + name;
        Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Takes screenshots until `ready` holds for one; the last one.
    QImage WaitForScreen(const QString& name, const std::function<bool(const QImage&)>& ready)
    {
        QImage shot;
        e2e::PollFor([&] {
            shot = Screenshot(name);
            return !shot.isNull() && ready(shot);
        }, e2e::kGenerousMs);
        return shot;
    }

    void StartProgram(const char* language)
    {
        QProcessEnvironment programEnv = env;
        programEnv.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
        program.setProcessEnvironment(programEnv);
        program.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-c")});
        ASSERT_TRUE(program.waitForStarted(e2e::kGenerousMs));
    }

    void Close(const QString& window)
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(program.waitForFinished(e2e::kGenerousMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // The first thumbnail's picture lies at (8 + 50, 10 + 50) pixels in the list,
    // which starts at 6 x 8 dialog units.
    static bool ThumbnailsShown(const QImage& shot, const QRect& dialog)
    {
        const QPoint first = At(dialog, 6, 8) + QPoint(60, 58);
        return Distance(shot.pixel(first), qRgb(255, 255, 255)) > 60;
    }

    testsupport::TempDir folder;
    e2e::PrivateXServer xserver;
    QProcess windowManager;
    QProcess program;
    QProcessEnvironment env;
};

}

TEST_F(ConfigRunTest, ThumbnailsSelectionAndTheSettingsSheetInEnglishAndGerman)
{
    const std::string pictures = folder.path() + "/ZandoroSaverPix";
    std::filesystem::create_directories(pictures);
    PrepareFolder(pictures);
    app::CSettingsStore::SetProfileName("zandoro-saver");
    app::CSettingsStore::Write(settings::DatabaseFolderPath, pictures);

    StartProgram("en");
    const QString dialogWindow = WaitForWindow(QStringLiteral("Zandoro-Screensaver"));
    ASSERT_FALSE(dialogWindow.isEmpty());
    const QRect dialog = Geometry(dialogWindow);
    ASSERT_GT(dialog.width(), kDialogUnitsWide);
    const QImage english = WaitForScreen(QStringLiteral("config-en.png"),
                                         [&dialog](const QImage& shot) { return ThumbnailsShown(shot, dialog); });
    ASSERT_TRUE(ThumbnailsShown(english, dialog));

    // A click on the first thumbnail shows its picture in the preview pane.
    const QPoint thumbnail = At(dialog, 6, 8) + QPoint(60, 58);
    const QRgb picked = english.pixel(thumbnail);
    Click(thumbnail);
    const QPoint paneCentre = At(dialog, 354 + 129 / 2.0, 13 + 96 / 2.0);
    const QImage selected = WaitForScreen(QStringLiteral("config-en-selected.png"), [&](const QImage& shot) {
        return Distance(shot.pixel(paneCentre), picked) < 40;
    });
    EXPECT_LT(Distance(selected.pixel(paneCentre), picked), 40);

    // Settings..., the display period 45, OK.
    Click(At(dialog, 254 + 45, 26 + 7));
    const QString sheetWindow = WaitForWindow(QStringLiteral("Settings\\.\\.\\."));
    ASSERT_FALSE(sheetWindow.isEmpty());
    const QRect sheet = Geometry(sheetWindow);
    Screenshot(QStringLiteral("config-en-sheet.png"));
    // The field lies 26 units down and 86 across on the page, below the tab bar.
    const double unit = static_cast<double>(dialog.width()) / kDialogUnitsWide;
    const int tabBar = static_cast<int>(12 * unit);
    Click(sheet.topLeft() + QPoint(static_cast<int>((8 + 86 + 8) * unit), static_cast<int>((8 + 26 + 7) * unit) + tabBar));
    Keys({QStringLiteral("ctrl+a"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("Tab"),
          QStringLiteral("Return")});
    e2e::PollFor([] { return app::CSettingsStore::ReadInt(settings::iDisplayPeriod) == 45; }, e2e::kGenerousMs);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iDisplayPeriod), 45);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::DefPage), 0);
    Close(dialogWindow);

    // German: the same dialog with German texts, the sheet with its German caption.
    StartProgram("de");
    const QString germanWindow = WaitForWindow(QStringLiteral("Zandoro-Screensaver"));
    ASSERT_FALSE(germanWindow.isEmpty());
    const QRect germanDialog = Geometry(germanWindow);
    const QImage german = WaitForScreen(QStringLiteral("config-de.png"), [&germanDialog](const QImage& shot) {
        return ThumbnailsShown(shot, germanDialog);
    });
    EXPECT_TRUE(ThumbnailsShown(german, germanDialog));
    Click(At(germanDialog, 254 + 45, 26 + 7));
    const QString germanSheet = WaitForWindow(QStringLiteral("Einstellungen\\.\\.\\."));
    EXPECT_FALSE(germanSheet.isEmpty());
    Screenshot(QStringLiteral("config-de-sheet.png"));
    Keys({QStringLiteral("Escape")});
    // The dialog takes the next keys only once the sheet is gone.
    EXPECT_TRUE(e2e::PollFor([&] { return !WindowVisible(germanSheet); }, e2e::kGenerousMs));
    Close(germanWindow);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iDisplayPeriod), 45);
    EXPECT_EQ(std::filesystem::exists(pictures + "/pic0.jpg"), true);
}
