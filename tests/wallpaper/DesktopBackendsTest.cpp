// Each desktop backend on the desktop's real parts: the GSettings schemas with the
// keyfile backend, xfconfd and a plasmashell stand-in on a private session bus, the
// root window of Xvfb. Settings are read back by the desktops' own tools in a
// second process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

// GIO before Qt: Qt's "signals" keyword would break GIO's headers.
#include <gio/gio.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>

#include "DesktopServices.h"
#include "WallpaperTestSupport.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/CGSettingsWallpaper.h"
#include "platform/CPlasmaWallpaper.h"
#include "platform/CX11RootWallpaper.h"
#include "platform/CXfconfWallpaper.h"
#include "platform/DesktopColour.h"
#include "platform/WallpaperBackends.h"
#include "support/StopProcess.h"
#include "support/TestApplication.h"
#include "support/TempDir.h"
#include "support/Waiting.h"
#include "util/TimeStamp.h"
#include "wallpaper/CSilentProgress.h"
#include "wallpaper/CWallpaperHelper.h"
#include "wallpaper/WallpaperFile.h"

namespace {

using platform::WallpaperStyle;

// GIO picks its settings backend once per process, at the first use.
const bool kKeyfileBackend = setenv("GSETTINGS_BACKEND", "keyfile", 1) == 0;

// fromStdString reads the bytes as UTF-8. The helper is used for paths and values handed to child
// processes.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Reads the key through the gsettings tool in a separate process, so the value checked is what the
// settings store holds, not a cached copy in this process. gsettings prints strings in single
// quotes, which is why the expected values below carry them.
std::string GSettingsGet(const char* schema, const char* key)
{
    return testsupport::RunOutput(QStringLiteral("gsettings"),
                                  {QStringLiteral("get"), QString::fromLatin1(schema), QString::fromLatin1(key)});
}

// Prints one property of the xfce4-desktop channel through xfconf-query. The result is compared
// directly with the stored path or number.
std::string XfconfGet(const std::string& property)
{
    return testsupport::RunOutput(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                                   QStringLiteral("-p"), Q(property)});
}

// Creates the property if it is missing (-n) with the given -t type, so a test can lay out
// backdrops the way a desktop that has run would leave them.
bool XfconfSet(const std::string& property, const char* type, const std::string& value)
{
    // Starts at -1 so that a run which never reports an exit code counts as failure.
    int exitCode = -1;
    testsupport::RunOutput(QStringLiteral("xfconf-query"),
                           {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), Q(property),
                            QStringLiteral("-n"), QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-s"),
                            Q(value)},
                           &exitCode);
    // True only when xfconf-query exits with 0.
    return exitCode == 0;
}

// Fixture for the tests that touch real desktop settings. Each test gets its own TempDir in folder
// for pictures and recorded scripts.
class DesktopBackendsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keyfile backend has to be chosen before GIO's first use. If setenv failed, settings
        // could land in another backend, so the test stops here.
        ASSERT_TRUE(kKeyfileBackend);
        testsupport::Application();
    }

    testsupport::TempDir folder;
};

// The values are colon-separated desktop lists. As the cases show, a list with GNOME anywhere in
// it selects Gnome, and desktops built on GNOME (Unity, Budgie, Pantheon) share that backend.
// Cinnamon and MATE have their own, and empty or unlisted names such as LXQt and openbox fall back
// to BareX11.
TEST(WallpaperDesktopTest, ChosenFromTheCurrentDesktopList)
{
    using platform::WallpaperDesktop;
    struct Case {
        const char* value;
        WallpaperDesktop desktop;
    };
    const Case cases[] = {
        {"GNOME", WallpaperDesktop::Gnome},          {"ubuntu:GNOME", WallpaperDesktop::Gnome},
        {"Unity", WallpaperDesktop::Gnome},          {"Budgie:GNOME", WallpaperDesktop::Gnome},
        {"Pantheon", WallpaperDesktop::Gnome},       {"X-Cinnamon", WallpaperDesktop::Cinnamon},
        {"MATE", WallpaperDesktop::Mate},            {"XFCE", WallpaperDesktop::Xfce},
        {"KDE", WallpaperDesktop::Plasma},           {"", WallpaperDesktop::BareX11},
        {"LXQt", WallpaperDesktop::BareX11},         {"openbox", WallpaperDesktop::BareX11},
        {"sway", WallpaperDesktop::Sway},            {"sway:wlroots", WallpaperDesktop::Sway},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WallpaperDesktopOf(c.value), c.desktop) << c.value;
}

TEST(DesktopColourTest, HexNotations)
{
    // Six hex digits give two per channel, taken as they stand.
    EXPECT_EQ(platform::ParseDesktopColour("#023c88"), 0x023C88u);
    // With four digits per channel, only the top two count: 5858 gives 58, 9191 gives 91 and bbbb
    // gives BB.
    EXPECT_EQ(platform::ParseDesktopColour("#58589191bbbb"), 0x5891BBu);
    // With one digit per channel, each digit is doubled: f gives FF, a gives AA and 0 gives 00.
    EXPECT_EQ(platform::ParseDesktopColour("#fa0"), 0xFFAA00u);
    // Nine digits give three per channel, and the top two of each are kept: 123 gives 12, 456
    // gives 45 and 789 gives 78.
    EXPECT_EQ(platform::ParseDesktopColour("#123456789"), 0x124578u);
    // A missing '#', a length that cannot be split into three channels, a non-hex digit or another
    // notation all return 0.
    for (const char* bad : {"", "023c88", "#02", "#0g3c88", "rgb(1,2,3)"})
        EXPECT_EQ(platform::ParseDesktopColour(bad), 0u) << bad;
}

// GNOME, Cinnamon and MATE through their real schemas: gsettings in a second
// process sees the picture and the style.
TEST_F(DesktopBackendsTest, GSettingsDesktopsTakeThePictureAndTheStyle)
{
    // uri tells whether the desktop stores a file URI or a plain path for the picture.
    struct Case {
        platform::CGSettingsWallpaper::Desktop desktop;
        const char* schema;
        const char* pictureKey;
        bool uri;
    };
    const Case cases[] = {
        {platform::CGSettingsWallpaper::Desktop::Gnome, "org.gnome.desktop.background", "picture-uri", true},
        {platform::CGSettingsWallpaper::Desktop::Cinnamon, "org.cinnamon.desktop.background", "picture-uri", true},
        {platform::CGSettingsWallpaper::Desktop::Mate, "org.mate.background", "picture-filename", false},
    };
    // The space in the name tests URI escaping. The suffix is the wallpaper file's own.
    const std::string picture = folder.file("wall paper.m_bmp");
    testsupport::WritePatternBmp(picture, 8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        platform::CGSettingsWallpaper backend(c.desktop);
        std::string error;
        ASSERT_TRUE(backend.Install(picture, WallpaperStyle::Tile, error)) << error;
        const std::string expected = c.uri ? "'file://" + folder.path() + "/wall%20paper.m_bmp'" : "'" + picture + "'";
        EXPECT_EQ(GSettingsGet(c.schema, c.pictureKey), expected);
        // Tile is stored as the word 'wallpaper'.
        EXPECT_EQ(GSettingsGet(c.schema, "picture-options"), "'wallpaper'");
        EXPECT_EQ(backend.CurrentWallpaper(), picture);
        // Starts at Center, not Tile, so the check proves ReadStyle actually wrote the result.
        WallpaperStyle style = WallpaperStyle::Center;
        ASSERT_TRUE(backend.ReadStyle(style, error));
        EXPECT_EQ(style, WallpaperStyle::Tile);

        ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Stretch, error)) << error;
        // Stretch is stored as 'stretched'.
        EXPECT_EQ(GSettingsGet(c.schema, "picture-options"), "'stretched'");
        // A word outside the three styles reads as Center.
        // (Set in this process: GSettings sees another process's change only
        // once its main loop has run.)
        GSettings* settings = g_settings_new(c.schema);
        g_settings_set_string(settings, "picture-options", "zoom");
        // The colour set here must come back from DesktopColour as 0x102030.
        g_settings_set_string(settings, "primary-color", "#102030");
        g_object_unref(settings);
        ASSERT_TRUE(backend.ReadStyle(style, error));
        EXPECT_EQ(style, WallpaperStyle::Center);
        EXPECT_EQ(backend.DesktopColour(), 0x102030u);
    }
    // After the GNOME install, the dark-variant key holds the same URI as the light one.
    EXPECT_EQ(GSettingsGet("org.gnome.desktop.background", "picture-uri-dark"),
              GSettingsGet("org.gnome.desktop.background", "picture-uri"));

    // A path that is not UTF-8 (Latin-1 here): a file URI escapes it; MATE's plain
    // path cannot hold it and says so instead of storing garbage.
    const std::string latin1 = folder.file("caf\xE9.m_bmp");
    std::string error;
    EXPECT_TRUE(platform::CGSettingsWallpaper(platform::CGSettingsWallpaper::Desktop::Gnome)
                    .Install(latin1, WallpaperStyle::Center, error));
    EXPECT_EQ(GSettingsGet("org.gnome.desktop.background", "picture-uri"),
              "'file://" + folder.path() + "/caf%E9.m_bmp'");
    EXPECT_FALSE(platform::CGSettingsWallpaper(platform::CGSettingsWallpaper::Desktop::Mate)
                     .Install(latin1, WallpaperStyle::Center, error));
    // The failure message mentions UTF-8, so the user sees why the picture was not set.
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
}

// The wallpaper file is a BMP with a suffix of its own: the desktops' content
// sniffing (GIO for the GTK desktops, Qt's for Plasma) must still take it.
TEST_F(DesktopBackendsTest, TheWallpaperFileIsRecognisedByItsContents)
{
    // The path comes from WallpaperFile itself, so the test sees the real suffix the program uses.
    const std::string path = wallpaper::WallpaperFile::NextPath("", false);
    PLAnyBmp bmp;
    testsupport::MakePattern(bmp, 40, 30);
    wallpaper::WallpaperFile::Write(path, bmp);

    GFile* file = g_file_new_for_path(path.c_str());
    // GIO derives the content type from the name and the contents. With an unfamiliar suffix, only
    // the BMP data can make the answer image/bmp.
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    ASSERT_NE(info, nullptr);
    gchar* mime = g_content_type_get_mime_type(g_file_info_get_content_type(info));
    EXPECT_STREQ(mime, "image/bmp");
    g_free(mime);
    g_object_unref(info);
    g_object_unref(file);

    // Qt's MIME database and image reader must also accept the file despite its suffix.
    EXPECT_EQ(QMimeDatabase().mimeTypeForFile(Q(path)).name(), QStringLiteral("image/bmp"));
    QImageReader reader(Q(path));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(40, 30));
    // The mask drops the alpha byte of the QRgb so it compares with PixelAt's RGB value.
    EXPECT_EQ(image.pixel(39, 29) & 0xFFFFFF, testsupport::PixelAt(bmp, 39, 29));
}

TEST_F(DesktopBackendsTest, XfceSetsEveryBackdrop)
{
    // Empty when xfconfd is not installed, in which case the test is skipped rather than failed.
    const QString xfconfd = testsupport::XfconfdProgram();
    if (xfconfd.isEmpty())
        GTEST_SKIP() << "xfconfd is not installed";
    // A private session bus keeps the user's own xfconfd untouched.
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.Running());
    platform::CXfconfWallpaper backend;
    std::string error;
    // No daemon on the bus.
    EXPECT_FALSE(backend.Install(folder.file("a.bmp"), WallpaperStyle::Center, error));
    // The error names xfconfd, so the user knows which daemon is missing.
    EXPECT_NE(error.find("xfconfd"), std::string::npos) << error;

    // Starts xfconfd on the private bus and waits for it to own org.xfce.Xfconf.
    ASSERT_TRUE(bus.Start(xfconfd, {}, "org.xfce.Xfconf"));
    // A channel without backdrops: the desktop never ran, nothing to guess.
    error.clear();
    EXPECT_FALSE(backend.Install(folder.file("a.bmp"), WallpaperStyle::Center, error));
    EXPECT_NE(error.find("no backdrop"), std::string::npos) << error;

    // Two workspaces of one monitor. Install has to find and set both, not just the first.
    const std::string first = "/backdrop/screen0/monitorVirtual-1/workspace0";
    const std::string second = "/backdrop/screen0/monitorVirtual-1/workspace1";
    ASSERT_TRUE(XfconfSet(first + "/last-image", "string", "/usr/share/old.png"));
    // An image-style of 5 reads back as Center, as the next check shows.
    ASSERT_TRUE(XfconfSet(first + "/image-style", "int", "5"));
    ASSERT_TRUE(XfconfSet(second + "/last-image", "string", "/usr/share/old.png"));
    // Starts at Tile so the Center result can only come from ReadStyle.
    WallpaperStyle style = WallpaperStyle::Tile;
    ASSERT_TRUE(backend.ReadStyle(style, error)) << error;
    EXPECT_EQ(style, WallpaperStyle::Center);

    const std::string picture = folder.file("wall.m_bmp");
    ASSERT_TRUE(backend.Install(picture, WallpaperStyle::Tile, error)) << error;
    for (const std::string& backdrop : {first, second}) {
        EXPECT_EQ(XfconfGet(backdrop + "/last-image"), picture);
        // Tile is stored as 2 on every backdrop.
        EXPECT_EQ(XfconfGet(backdrop + "/image-style"), "2");
    }
    EXPECT_EQ(backend.CurrentWallpaper(), picture);
    ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Stretch, error)) << error;
    // Stretch is stored as 3.
    EXPECT_EQ(XfconfGet(second + "/image-style"), "3");
    ASSERT_TRUE(backend.ReadStyle(style, error));
    EXPECT_EQ(style, WallpaperStyle::Stretch);

    // xfconfd announces a change only when the value changes, and the desktop
    // redraws on that announcement: the same picture installed twice through the
    // helper must change last-image both times (the two file names alternate).
    QProcess monitor;
    // dbus-monitor prints only the PropertyChanged signals of Xfconf.
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("type='signal',interface='org.xfce.Xfconf',member='PropertyChanged'")});
    ASSERT_TRUE(monitor.waitForStarted(testsupport::kGenerousMs));
    QByteArray seen;
    // dbus-monitor reports NameAcquired once its connection is up. Waiting for it puts the match
    // rule in place before the installs, otherwise the first change could be missed.
    while (!seen.contains("NameAcquired") && monitor.waitForReadyRead(testsupport::kGenerousMs))
        seen += monitor.readAllStandardOutput();
    wallpaper::CWallpaperHelper helper(std::make_unique<platform::CXfconfWallpaper>(), 1024, 768);
    wallpaper::CSilentProgress silent;
    const std::string source = folder.file("source.bmp");
    testsupport::WritePatternBmp(source, 16, 16);
    // The same source is installed twice through the helper, so only the alternating wallpaper
    // file names can make last-image change on the second install.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(helper.Install(source, silent), wallpaper::InstallResult::Installed) << helper.LastError();
    const QByteArray changed = QByteArray::fromStdString(first + "/last-image");
    // Polls in 100 ms steps until both changes appear or kGenerousMs runs out. seen counts every
    // occurrence of the property path, so exactly 2 means one signal per install.
    for (const QDeadlineTimer deadline(testsupport::kGenerousMs); !deadline.hasExpired() && seen.count(changed) < 2;) {
        monitor.waitForReadyRead(100);
        seen += monitor.readAllStandardOutput();
    }
    // The monitor is stopped before the check so no process outlives the test.
    testsupport::StopProcess(monitor);
    EXPECT_EQ(seen.count(changed), 2) << seen.toStdString();
}

TEST_F(DesktopBackendsTest, PlasmaRunsADesktopScript)
{
    // The program named here registers org.kde.plasmashell and writes each script it receives to
    // the file given as its argument, which the test then reads.
    const QString standIn = QStringLiteral(ZANDORO_PLASMA_STAND_IN);
    const std::string record = folder.file("scripts.txt");
    platform::CPlasmaWallpaper backend;
    std::string error;
    {
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.Running());
        // With no shell on the bus, Install fails and the error names plasmashell.
        EXPECT_FALSE(backend.Install(folder.file("a.bmp"), WallpaperStyle::Center, error));
        EXPECT_NE(error.find("plasmashell"), std::string::npos) << error;

        ASSERT_TRUE(bus.Start(standIn, {Q(record)}, "org.kde.plasmashell"));
        // The double quotes in the file name check that the path is escaped inside the script.
        const std::string picture = folder.file("wall \"paper\".m_bmp");
        ASSERT_TRUE(backend.Install(picture, WallpaperStyle::Center, error)) << error;
        const std::string script = testsupport::ReadFile(record);
        EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos) << script;
        // Center is written into the script as FillMode 6.
        EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 6);"), std::string::npos) << script;
        EXPECT_EQ(backend.CurrentWallpaper(), picture);
        WallpaperStyle style = WallpaperStyle::Tile;
        ASSERT_TRUE(backend.ReadStyle(style, error));
        EXPECT_EQ(style, WallpaperStyle::Center);
        // Each WriteStyle is followed by a ReadStyle that must return the style just written.
        ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Tile, error)) << error;
        ASSERT_TRUE(backend.ReadStyle(style, error));
        EXPECT_EQ(style, WallpaperStyle::Tile);
        ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Stretch, error)) << error;
        ASSERT_TRUE(backend.ReadStyle(style, error));
        EXPECT_EQ(style, WallpaperStyle::Stretch);
    }
    // A shell without desktops changes nothing and says so.
    testsupport::PrivateBus bus;
    // With --no-desktops the shell reports no desktops, so Install has nothing to change and
    // fails.
    ASSERT_TRUE(bus.Start(standIn, {Q(record), QStringLiteral("--no-desktops")}, "org.kde.plasmashell"));
    error.clear();
    EXPECT_FALSE(backend.Install(folder.file("a.bmp"), WallpaperStyle::Center, error));
    EXPECT_NE(error.find("no desktop"), std::string::npos) << error;
}

// The bare X11 root: a screenshot of the root window shows the picture in each
// style, and the root names the pixmap for programs with see-through backgrounds.
TEST_F(DesktopBackendsTest, BareX11DrawsTheRootWindow)
{
    // which prints nothing for a missing tool, and the test is then skipped.
    for (const char* tool : {"Xvfb", "import"})
        if (testsupport::RunOutput(QStringLiteral("which"), {QString::fromLatin1(tool)}).empty())
            GTEST_SKIP() << tool << " is not installed";
    // Never the display of the person running the tests.
    unsetenv("DISPLAY");
    platform::CX11RootWallpaper backend;
    std::string error;
    const std::string picture = folder.file("wall.m_bmp");
    testsupport::WritePatternBmp(picture, 64, 48);
    // With DISPLAY unset, Install fails before any X server exists, and says there is no X
    // display.
    EXPECT_FALSE(backend.Install(picture, WallpaperStyle::Center, error));
    EXPECT_NE(error.find("no X display"), std::string::npos) << error;

    // A 320x240 server. The screenshot size and the points checked below depend on it.
    testsupport::PrivateDisplay display(QSize(320, 240));
    ASSERT_TRUE(display.Running());
    // A session always has a program connected (the window manager at least); with
    // none left, the X server would reset and drop the root's pixmap.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> session(xcb_connect(nullptr, nullptr),
                                                                                  xcb_disconnect);
    // Stops if the connection to the display named by DISPLAY failed.
    ASSERT_EQ(xcb_connection_has_error(session.get()), 0);
    xcb_connection_t* x = session.get();
    // The root window of the first screen, which both lambdas below read.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Collects the pixmap ids held by the two root properties that programs with see-through
    // backgrounds read.
    const auto rootPixmaps = [x, root] {
        std::vector<uint32_t> pixmaps;
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
            xcb_get_property_reply_t* property =
                xcb_get_property_reply(x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr);
            // A length of 4 bytes means one 32-bit pixmap id. A missing property or one of another
            // type adds nothing, so a result of size 2 means both properties are set.
            if (property && xcb_get_property_value_length(property) == 4)
                pixmaps.push_back(*static_cast<uint32_t*>(xcb_get_property_value(property)));
            free(property);
            free(atom);
        }
        return pixmaps;
    };
    // A freed pixmap has no geometry, so the reply is null and the width 0. The last check relies
    // on this.
    const auto pixmapWidth = [x](uint32_t pixmap) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, pixmap), nullptr);
        const int width = geometry ? geometry->width : 0;
        free(geometry);
        return width;
    };
    PLAnyBmp pattern;
    testsupport::MakePattern(pattern, 64, 48);
    // Captures the root window with the import tool and converts it to RGB32 so pixel() gives
    // values comparable with PixelAt.
    const auto screenshot = [this] {
        const std::string png = folder.file("root.png");
        testsupport::RunOutput(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Q(png)});
        return QImage(Q(png)).convertToFormat(QImage::Format_RGB32);
    };
    struct Case {
        WallpaperStyle style;
        QPoint at;
        uint32_t expected;
    };
    // Worked numbers: a 64x48 picture centred on 320x240 starts at (128, 96), so (133, 103) shows
    // pattern pixel (5, 7), while (10, 10) lies outside the picture and is black. Tiled, (201,
    // 100) is 201 mod 64 = 9 and 100 mod 48 = 4. Stretched, the corner maps to the corner.
    const Case cases[] = {
        {WallpaperStyle::Center, {128 + 5, 96 + 7}, testsupport::PixelAt(pattern, 5, 7)},
        {WallpaperStyle::Center, {10, 10}, 0},
        {WallpaperStyle::Tile, {64 * 3 + 9, 48 * 2 + 4}, testsupport::PixelAt(pattern, 9, 4)},
        {WallpaperStyle::Stretch, {0, 0}, testsupport::PixelAt(pattern, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        ASSERT_TRUE(backend.Install(picture, c.style, error)) << error;
        const QImage shot = screenshot();
        ASSERT_EQ(shot.size(), QSize(320, 240));
        // Masks off the alpha byte before comparing.
        EXPECT_EQ(shot.pixel(c.at) & 0xFFFFFF, c.expected);
    }
    EXPECT_EQ(backend.CurrentWallpaper(), picture);
    WallpaperStyle style = WallpaperStyle::Center;
    ASSERT_TRUE(backend.ReadStyle(style, error));
    // ReadStyle returns the style of the last install, Stretch.
    EXPECT_EQ(style, WallpaperStyle::Stretch);
    // The style alone redraws the recorded picture.
    ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Center, error)) << error;
    // With Center, (10, 10) lies outside the picture, so it is black again, which shows the
    // recorded picture was redrawn.
    EXPECT_EQ(screenshot().pixel(10, 10) & 0xFFFFFF, 0u);

    // Both root properties name one live pixmap of the screen's size; the one
    // before it was freed.
    const std::vector<uint32_t> before = rootPixmaps();
    // Both root properties must be set after the earlier installs.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_TRUE(backend.Install(picture, WallpaperStyle::Tile, error)) << error;
    const std::vector<uint32_t> after = rootPixmaps();
    ASSERT_EQ(after.size(), 2u);
    // The two properties name one and the same pixmap.
    EXPECT_EQ(after[0], after[1]);
    EXPECT_NE(after[0], before[0]);
    // The new pixmap has the screen's width, 320, rather than the picture's 64.
    EXPECT_EQ(pixmapWidth(after[0]), 320);
    // The replaced pixmap no longer exists, so its width reads 0.
    EXPECT_EQ(pixmapWidth(before[0]), 0);
}

// The automatic change through the session's desktop (GNOME here): due with the
// default stamp, a catalogue picture becomes the wallpaper and the stamp is renewed.
TEST_F(DesktopBackendsTest, AutomaticChangeInstallsACataloguePictureAndRenewsTheStamp)
{
    namespace settings = app::Settings;
    // Makes the helper choose the GNOME backend. It is unset at the end so later tests see no
    // desktop.
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    const std::string pictures = folder.path() + "/pictures";
    std::filesystem::create_directories(pictures);
    const std::string picture = pictures + "/only.bmp";
    testsupport::WritePatternBmp(picture, 32, 24);
    // A catalogue with one entry whose n attribute is the picture's full path.
    testsupport::WriteFile(pictures + "/pic_info.xml",
                           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE><ENTRY d=\"Only\" f=\"100\" "
                           "ft=\"100\" l=\"http://pictures.example/only.jpg\" n=\"" + picture + "\"/></DATABASE>");
    app::AppContext::SetDatabaseFolderPath(pictures);
    testsupport::MessageRecorder messages;

    app::CSettingsStore::Write(settings::bAutoCycleWallpaper, 0);
    wallpaper::CWallpaperHelper::CycleWallpaperIfDue();
    // With automatic changes switched off, nothing is installed and the stamp keeps its default.
    EXPECT_EQ(app::CSettingsStore::ReadString(settings::WallpaperLastUpdate), app::kLongAgo);

    // A picture that cannot be read: the library's message, then the change's own;
    // the stamp is renewed, so the user does not meet the failure at every start.
    app::CSettingsStore::Write(settings::bAutoCycleWallpaper, 1);
    // The file starts with BM but holds no bitmap, so reading it fails.
    testsupport::WriteFile(picture, "BM not a bitmap");
    wallpaper::CWallpaperHelper::CycleWallpaperIfDue();
    // Exactly two messages: the library's own first, then the change's message last.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1], "Error while setting new wallpaper!");
    EXPECT_NE(app::CSettingsStore::ReadString(settings::WallpaperLastUpdate), app::kLongAgo);
    messages.messages.clear();
    // The renewed stamp makes the change not due, so nothing is tried and nothing is reported.
    wallpaper::CWallpaperHelper::CycleWallpaperIfDue();
    EXPECT_TRUE(messages.messages.empty()) << "not due again";

    // Resetting the stamp to its default makes the change due again.
    app::CSettingsStore::Write(settings::WallpaperLastUpdate, app::kLongAgo);
    testsupport::WritePatternBmp(picture, 32, 24);
    wallpaper::CWallpaperHelper::CycleWallpaperIfDue();
    EXPECT_TRUE(messages.messages.empty());
    const std::string uri = GSettingsGet("org.gnome.desktop.background", "picture-uri");
    // The URI names a .m_bmp file, not only.bmp, so the picture was installed through the
    // wallpaper file.
    EXPECT_NE(uri.find(".m_bmp"), std::string::npos) << uri;
    const std::optional<double> stamp =
        util::ParseTimeStamp(app::CSettingsStore::ReadString(settings::WallpaperLastUpdate));
    ASSERT_TRUE(stamp.has_value());
    // The new stamp must parse and lie within 120 seconds of the current local time.
    EXPECT_LE(std::abs(util::LocalNowExact() - *stamp), 120.0);

    // Not due again the same day: the wallpaper stays.
    const std::string before = GSettingsGet("org.gnome.desktop.background", "picture-uri");
    // A second call on the same day installs nothing, so the URI stays as it was.
    wallpaper::CWallpaperHelper::CycleWallpaperIfDue();
    EXPECT_EQ(GSettingsGet("org.gnome.desktop.background", "picture-uri"), before);
    unsetenv("XDG_CURRENT_DESKTOP");
}

}
