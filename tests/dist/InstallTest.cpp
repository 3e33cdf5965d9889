// Installs this build into a temporary prefix and checks every file a desktop
// and a screen-saver host look for.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "util/XML2_Element.h"
#include "util/XML2_Reader.h"

namespace fs = std::filesystem;

namespace {

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntry(const std::string& path)
{
    // Each key of a line holding '=' is stored, whatever group it is in, and a repeated key keeps
    // its last value.
    std::map<std::string, std::string> keys;
    // The whole file is read in at once and split into lines by the stream.
    std::istringstream lines(testsupport::ReadFile(path));
    std::string line;
    std::getline(lines, line);
    // This is EXPECT, not ASSERT, so a wrong first line is reported and the keys are still
    // collected.
    EXPECT_EQ(line, "[Desktop Entry]") << path;
    // Lines without '=', such as blank lines or further group headers, are skipped.
    while (std::getline(lines, line)) {
        // The split is at the first '=', so a value may contain '=': "Exec=a=b" gives key "Exec"
        // and value "a=b".
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // A key that is not present makes the callers' .at() throw std::out_of_range, which fails the
    // test.
    return keys;
}

class InstallTest : public testing::Test {
protected:
    // Runs once for the whole suite, so every test checks the same installed tree instead of
    // installing again.
    static void SetUpTestSuite()
    {
        s_prefix = new testsupport::TempDir();
        QProcess install;
        // Standard error is merged into the output, so a failed install shows all of cmake's
        // messages in s_output.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(ZANDORO_CMAKE_COMMAND, {"--install", std::getenv("ZANDORO_BINARY_DIR"), "--prefix",
                                              QString::fromStdString(s_prefix->path())});
        // The install gets two minutes; a timeout leaves finished false and so marks the install
        // failed.
        const bool finished = install.waitForFinished(120000);
        s_output = install.readAll().toStdString();
        // A crash gives CrashExit, which fails the install even when the exit code reads 0.
        s_installed = finished && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        // The suite owns the prefix; the pointer is reset so it does not dangle after the suite.
        delete s_prefix;
        s_prefix = nullptr;
    }
    // Every test stops at once with cmake's output when the shared install failed.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_output; }

    // Joins the prefix and a relative path: Installed("bin/zandoro-tool") gives
    // "<prefix>/bin/zandoro-tool".
    static std::string Installed(const std::string& relative) { return s_prefix->path() + "/" + relative; }

    static testsupport::TempDir* s_prefix;
    static std::string s_output;
    static bool s_installed;
};

testsupport::TempDir* InstallTest::s_prefix = nullptr;
std::string InstallTest::s_output;
bool InstallTest::s_installed = false;

TEST_F(InstallTest, ProgramsAndTheHackLink)
{
    for (const char* program : {"bin/zandoro-saver", "bin/zandoro-tool"}) {
        const fs::path path = Installed(program);
        ASSERT_TRUE(fs::is_regular_file(path)) << program;
        // The "others execute" bit must be set, so any user can run the program.
        EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none) << program;
    }
    // xscreensaver finds its hacks in libexec/xscreensaver; the link is relative,
    // so the installed tree may move (a package, DESTDIR).
    const fs::path link = Installed("libexec/xscreensaver/zandoro-saver");
    // is_symlink looks at the link itself, not at its target.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
    // equivalent follows the link and compares it with the installed program as a file.
    EXPECT_TRUE(fs::equivalent(link, Installed("bin/zandoro-saver")));
}

// The installed zandoro-tool runs its update and wallpaper commands in a second
// program below libexec, found from the tool's own folder.
TEST_F(InstallTest, ToolFindsItsOnlineProgram)
{
    const fs::path online = Installed(std::string(ZANDORO_TOOL_LIBEXECDIR) + "/zandoro-tool-online");
    ASSERT_TRUE(fs::is_regular_file(online));
    // The online program must sit only below libexec, not in bin.
    EXPECT_FALSE(fs::exists(Installed("bin/zandoro-tool-online")));
    QProcess tool;
    tool.start(QString::fromStdString(Installed("bin/zandoro-tool")),
               {"update", "--folder", QString::fromStdString(Installed("no-such-folder"))});
    // A folder that does not exist makes the update end quickly with an error from the online
    // program.
    ASSERT_TRUE(tool.waitForFinished(60000));
    // The online program's own answer, not "cannot start".
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_NE(tool.readAllStandardError().toStdString().find("zandoro-tool update: image folder not found: "),
              std::string::npos);
}

TEST_F(InstallTest, XScreenSaverSettingsFile)
{
    util::xml::XML2_Reader reader;
    const std::unique_ptr<util::xml::XML2_Element> root =
        reader.parseFile(Installed("share/xscreensaver/config/zandoro-saver.xml"));
    ASSERT_NE(root, nullptr);
    // The settings tool pairs the file with the hack by this name.
    EXPECT_EQ(root->getAttribute("name"), "zandoro-saver");
    EXPECT_FALSE(root->getAttribute("_label").empty());
    // findChild gives nullptr when there is no such child, which the next assertion catches.
    const util::xml::XML2_Element* command = root->findChild("command");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getAttribute("arg"), "--root");
    const util::xml::XML2_Element* description = root->findChild("_description");
    ASSERT_NE(description, nullptr);
    EXPECT_NE(description->getText().find("zandoro-saver -c"), std::string::npos) << description->getText();
}

TEST_F(InstallTest, DesktopEntries)
{
    const auto settings = DesktopEntry(Installed("share/applications/zandoro-saver.desktop"));
    EXPECT_EQ(settings.at("Type"), "Application");
    EXPECT_EQ(settings.at("Exec"), "zandoro-saver -c");
    EXPECT_EQ(settings.at("Icon"), "zandoro-saver");
    EXPECT_FALSE(settings.at("Name").empty());

    // The second entry, under screensavers, is meant only for MATE and starts the hack on the root
    // window.
    const auto mate = DesktopEntry(Installed("share/applications/screensavers/zandoro-saver.desktop"));
    EXPECT_EQ(mate.at("Exec"), "zandoro-saver --root");
    EXPECT_EQ(mate.at("Categories"), "Screensaver;");
    EXPECT_EQ(mate.at("OnlyShowIn"), "MATE;");
}

TEST_F(InstallTest, IconAndManualPages)
{
    // A missing or unreadable file gives a null image, so the size check fails.
    const QImage icon(QString::fromStdString(Installed("share/icons/hicolor/256x256/apps/zandoro-saver.png")));
    EXPECT_EQ(icon.size(), QSize(256, 256));

    for (const char* name : {"zandoro-saver", "zandoro-tool"}) {
        const std::string page = testsupport::ReadFile(Installed(std::string("share/man/man1/") + name + ".1"));
        std::string upper = name;
        // The cast to unsigned char keeps toupper defined for chars with the high bit set.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // rfind from position 0 tests for a prefix: "zandoro-tool" must start with ".TH
        // ZANDORO-TOOL 1 ".
        EXPECT_EQ(page.rfind(".TH " + upper + " 1 ", 0), 0u) << name;
        EXPECT_NE(page.find(std::string("Zandoro ") + ZANDORO_PROJECT_VERSION), std::string::npos) << name;
        // Any '@' at all counts as a placeholder left in the page.
        EXPECT_EQ(page.find('@'), std::string::npos) << name << ": a placeholder was left";
    }
}

// The idle watcher, its user unit and its autostart entry, hidden until the
// settings page writes the user's own entry of the same name.
TEST_F(InstallTest, IdleWatcherUnitAndAutostartEntry)
{
    EXPECT_TRUE(fs::is_regular_file(Installed("bin/zandoro-idle")));
    const auto autostart = DesktopEntry(Installed("etc/xdg/autostart/zandoro-idle.desktop"));
    EXPECT_EQ(autostart.at("Exec"), "zandoro-idle");
    // Hidden=true keeps the installed entry from starting the watcher by itself.
    EXPECT_EQ(autostart.at("Hidden"), "true");
    EXPECT_FALSE(autostart.at("Name[de]").empty());

    const std::string unit = testsupport::ReadFile(Installed("lib/systemd/user/zandoro-idle.service"));
    // ExecStart must hold an absolute path, and some line must end in "/bin/zandoro-idle"; the two
    // searches are separate.
    EXPECT_NE(unit.find("\nExecStart=/"), std::string::npos) << unit;
    EXPECT_NE(unit.find("/bin/zandoro-idle\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nRestartPreventExitStatus=3 4 5\n"), std::string::npos) << unit;
    EXPECT_EQ(unit.find('@'), std::string::npos) << "a placeholder was left";
}

}
