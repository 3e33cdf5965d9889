// The preview and hosted modes in a real X server: zandoro-saver -p ID (or
// --window-id ID, a settings tool's preview) embeds its view in the host's window
// ID, sized as that window, and ends with status 0 when the host destroys the
// window; zandoro-saver --root draws into the window in XSCREENSAVER_WINDOW,
// ignores input and ends on SIGTERM like a closed saver.
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/StopProcess.h"
#include "support/TempDir.h"
#include "support/Waiting.h"

namespace {

// Polls `done` every 50 ms for at most `limitMs`; true when it became true.
template <typename Done>
bool WaitFor(Done done, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

class XServer {
public:
    XServer()
    {
        // Xvfb picks a free display and writes its number to our standard output.
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(testsupport::kGenerousMs))
            return;
        WaitFor([this] { return m_process.canReadLine() || m_process.waitForReadyRead(50); }, testsupport::kGenerousMs);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.isEmpty())
            return;
        m_display = ":" + line.toStdString();
        m_connection = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    ~XServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        testsupport::StopProcess(m_process);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return m_connection != nullptr; }
    const std::string& Display() const { return m_display; }
    xcb_connection_t* Connection() const { return m_connection; }

    xcb_window_t CreateWindow(int width, int height)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }

    // The first child window of `parent`, or 0.
    xcb_window_t FirstChild(xcb_window_t parent)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return 0;
        xcb_window_t child = 0;
        if (xcb_query_tree_children_length(tree) > 0)
            child = xcb_query_tree_children(tree)[0];
        std::free(tree);
        return child;
    }

    bool Size(xcb_window_t window, int* width, int* height)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return false;
        *width = geometry->width;
        *height = geometry->height;
        std::free(geometry);
        return true;
    }

    // The children of the root window that are mapped: the windows one sees.
    std::set<xcb_window_t> ViewableTopLevels()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::set<xcb_window_t> viewable;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree)
            return viewable;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                viewable.insert(children[i]);
            std::free(attributes);
        }
        std::free(tree);
        return viewable;
    }

    // The number of distinct colours in the window's pixels; 0 when unreadable.
    int DistinctColours(xcb_window_t window, int width, int height)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (!image)
            return 0;
        const int length = xcb_get_image_data_length(image);
        const std::uint8_t* data = xcb_get_image_data(image);
        std::set<std::uint32_t> colours;
        for (int i = 0; i + 3 < length; i += 4)
            colours.insert(static_cast<std::uint32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16));
        std::free(image);
        return static_cast<int>(colours.size());
    }

private:
    QProcess m_process;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
};

// The program of this build: below ZANDORO_BINARY_DIR, or beside this test's own
// folder (tests/startup/ and src/startup/ of the same build tree).
QString SaverProgram()
{
    const char* binaryDir = std::getenv("ZANDORO_BINARY_DIR");
    if (binaryDir && binaryDir[0])
        return QString::fromLocal8Bit(binaryDir) + QStringLiteral("/src/startup/zandoro-saver");
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().filePath(QStringLiteral("../../src/startup/zandoro-saver"));
}

// A preview run: an empty image folder for the program's own profile (it keeps
// its settings under its file name), a private X server, and the program started
// with "-p" on a host window of that server.
class PreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        testsupport::WriteFile(pictures.file("pic_info.xml"),
                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE/>");
        ownProfile = app::CSettingsStore::GetProfileName();
        app::CSettingsStore::SetProfileName("zandoro-saver");
        app::CSettingsStore::WriteProfileString("CZandoroPVApp", "DatabaseFolderPath", pictures.path());
        x.emplace();
    }

    void TearDown() override
    {
        testsupport::StopProcess(program);
        if (!ownProfile.empty())
            app::CSettingsStore::SetProfileName(ownProfile);
    }

    // Starts the program in `host`; false when it could not be started.
    bool StartPreview(xcb_window_t host) { return Start({"-p", QString::number(host)}); }

    // Starts the program with `arguments`, and `hostVariable` as
    // XSCREENSAVER_WINDOW unless it is empty.
    bool Start(const QStringList& arguments, const QString& hostVariable = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(x->Display()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // No session bus: nothing may start a bus daemon that outlives the test.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-zandoro-bus");
        environment.remove("XSCREENSAVER_WINDOW");
        if (!hostVariable.isEmpty())
            environment.insert("XSCREENSAVER_WINDOW", hostVariable);
        program.setProcessEnvironment(environment);
        program.start(SaverProgram(), arguments);
        return program.waitForStarted(testsupport::kGenerousMs);
    }

    // Runs xdotool on the test's X server (synthetic input).
    void XDo(const QStringList& arguments)
    {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(x->Display()));
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", arguments);
        EXPECT_TRUE(xdotool.waitForFinished(testsupport::kGenerousMs) && xdotool.exitCode() == 0) << arguments.join(' ').toStdString();
    }

    void DestroyHost(xcb_window_t host)
    {
        xcb_destroy_window(x->Connection(), host);
        xcb_flush(x->Connection());
    }

    testsupport::TempDir pictures;
    std::string ownProfile;
    std::optional<XServer> x;
    QProcess program;
};

TEST_F(PreviewTest, EmbedsInTheHostWindowAndEndsWhenItGoes)
{
    const QString saver = SaverProgram();
    ASSERT_TRUE(QFileInfo(saver).isExecutable()) << saver.toStdString();
    ASSERT_TRUE(x->Ready()) << "Xvfb did not start";
    const xcb_window_t host = x->CreateWindow(320, 240);
    ASSERT_TRUE(StartPreview(host));

    EXPECT_TRUE(WaitFor([&] { return x->FirstChild(host) != 0; }, testsupport::kGenerousMs)) << "no window was embedded";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x->Size(x->FirstChild(host), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // The view paints the artwork there: far more than a blank fill's one colour.
    EXPECT_TRUE(WaitFor([&] { return x->DistinctColours(host, 320, 240) > 100; }, testsupport::kGenerousMs))
        << x->DistinctColours(host, 320, 240) << " colours";
    EXPECT_EQ(program.state(), QProcess::Running);

    DestroyHost(host);
    EXPECT_TRUE(program.waitForFinished(testsupport::kGenerousMs)) << "the preview outlived its host";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(app::CSettingsStore::GetProfileString("CZandoroPVApp", "DatabaseFolderPath", ""), pictures.path());
}

// A host far too small for the artwork: the program still ends when the host goes.
TEST_F(PreviewTest, TinyHostStillEndsTheProgram)
{
    ASSERT_TRUE(x->Ready()) << "Xvfb did not start";
    const xcb_window_t host = x->CreateWindow(1, 1);
    ASSERT_TRUE(StartPreview(host));
    // Give it time to create its view (or its message) before the host goes.
    EXPECT_FALSE(program.waitForFinished(1500));

    DestroyHost(host);
    EXPECT_TRUE(program.waitForFinished(testsupport::kGenerousMs)) << "the preview outlived its host";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The settings tool's preview: --window-id alone, in hex, is the preview mode.
TEST_F(PreviewTest, WindowIdAloneIsThePreview)
{
    ASSERT_TRUE(x->Ready()) << "Xvfb did not start";
    const xcb_window_t host = x->CreateWindow(200, 150);
    ASSERT_TRUE(Start({"--window-id", QStringLiteral("0x%1").arg(host, 0, 16)}));
    EXPECT_TRUE(WaitFor([&] { return x->FirstChild(host) != 0; }, testsupport::kGenerousMs)) << "no window was embedded";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x->Size(x->FirstChild(host), &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);

    DestroyHost(host);
    EXPECT_TRUE(program.waitForFinished(testsupport::kGenerousMs)) << "the preview outlived its host";
    EXPECT_EQ(program.exitCode(), 0);
}

// xscreensaver's way: --root, the window in XSCREENSAVER_WINDOW (which wins over
// a --window-id), input left to the host, SIGTERM to end.
TEST_F(PreviewTest, HostedSaverDrawsInTheHostWindowIgnoresInputAndEndsOnSigterm)
{
    ASSERT_TRUE(x->Ready()) << "Xvfb did not start";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::SourcePath("resources/image_test_picture.jpg")),
                                QString::fromStdString(pictures.file("pic" + std::to_string(i) + ".jpg"))));
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < 3; ++i)
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"1000\" ft=\"" + std::to_string(100 * (i + 1))
               + "\" l=\"http://pictures.example/" + std::to_string(i) + ".jpg\" n=\"" + pictures.file("pic" + std::to_string(i) + ".jpg") + "\"/>";
    testsupport::WriteFile(pictures.file("pic_info.xml"), xml + "</DATABASE>");
    app::CSettingsStore::Write(app::Settings::bCheckRandomOrder, 0);
    app::CSettingsStore::Write(app::Settings::iIdexOfNextFile, -1);

    const xcb_window_t host = x->CreateWindow(640, 400);
    const xcb_window_t other = x->CreateWindow(50, 50);
    const std::set<xcb_window_t> before = x->ViewableTopLevels();
    ASSERT_TRUE(Start({"--root", "--window-id", QString::number(other)}, QStringLiteral("0x%1").arg(host, 0, 16)));

    EXPECT_TRUE(WaitFor([&] { return x->FirstChild(host) != 0; }, testsupport::kGenerousMs)) << "no window was embedded";
    EXPECT_EQ(x->FirstChild(other), 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x->Size(x->FirstChild(host), &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    EXPECT_TRUE(WaitFor([&] { return x->DistinctColours(host, 640, 400) > 100; }, testsupport::kGenerousMs))
        << x->DistinctColours(host, 640, 400) << " colours";
    // No window of its own on the screen: no blank windows, no full-screen window.
    EXPECT_EQ(x->ViewableTopLevels(), before);

    // The pointer moves over the saver and a key goes to it: it keeps running.
    const QString window = QString::number(host);
    XDo({"mousemove", "--window", window, "20", "20"});
    XDo({"mousemove", "--window", window, "300", "200"});
    XDo({"click", "1"});
    XDo({"key", "--window", window, "x"});
    EXPECT_FALSE(program.waitForFinished(1500)) << "input ended the hosted saver";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(testsupport::kGenerousMs)) << "SIGTERM did not end the hosted saver";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The run moved through the pictures and stored where it stood.
    const int stored = app::CSettingsStore::ReadInt(app::Settings::iIdexOfNextFile);
    EXPECT_GE(stored, 0);
    EXPECT_LT(stored, 3);
}

// A first start under a host, before anyone chose a folder: the host's window
// would hide the folder dialog, so the folder is made and the saver runs.
TEST_F(PreviewTest, HostedSaverMakesAMissingFolderInsteadOfAsking)
{
    ASSERT_TRUE(x->Ready()) << "Xvfb did not start";
    const std::string folder = pictures.file("not/yet/there");
    app::CSettingsStore::WriteProfileString("CZandoroPVApp", "DatabaseFolderPath", folder);
    const xcb_window_t host = x->CreateWindow(320, 240);
    ASSERT_TRUE(Start({"--root"}, QString::number(host)));
    EXPECT_TRUE(WaitFor([&] { return x->FirstChild(host) != 0; }, testsupport::kGenerousMs)) << "no window was embedded";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
    // Made by the program: its own folder, where it may clear its leftovers.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/.zandoro-own-folder")));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(testsupport::kGenerousMs));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}
