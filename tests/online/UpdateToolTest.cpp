#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "support/Waiting.h"
#include "util/XML2_Reader.h"

extern char** environ;

using app::CSettingsStore;
using onlinetest::ListXml;
namespace Settings = app::Settings;

namespace {

// The tool reads the saver's settings; this process writes them there.
class UpdateToolTest : public onlinetest::UpdateTest {
protected:
    void SetUp() override
    {
        m_profile = CSettingsStore::GetProfileName();
        CSettingsStore::SetProfileName("zandoro-saver");
        UpdateTest::SetUp();
    }
    void TearDown() override
    {
        UpdateTest::TearDown();
        CSettingsStore::SetProfileName(m_profile);
    }
    // Starts the tool's `command` ("update" unless given) on the image folder,
    // its output going to the file `output`.
    pid_t Spawn(const std::string& output, const std::vector<std::string>& command = {"update"})
    {
        std::vector<std::string> args = {ZANDORO_TOOL};
        args.insert(args.end(), command.begin(), command.end());
        args.push_back("--folder");
        args.push_back(m_images.path());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, ZANDORO_TOOL, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Offers the pictures d/p0.jpg to d/p3.jpg, newest first, in the picture list;
    // returns their bytes in that order.
    std::vector<std::string> OfferFourPictures()
    {
        std::vector<onlinetest::OfferedPicture> offered;
        std::vector<std::string> bytes;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            bytes.push_back(ServePicture("d", name, 160, true));
            offered.push_back({"d", name, 100 - i});
        }
        Serve("list.xml", ListXml(offered));
        return bytes;
    }
    int Run(std::string& output)
    {
        const std::string path = m_images.path() + "/../tool-output.txt";
        int status = 0;
        waitpid(Spawn(path), &status, 0);
        output = testsupport::ReadFile(path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_profile;
};

}

TEST_F(UpdateToolTest, PrintsTheRunAndTellsHowItEnded)
{
    ServePicture("d", "a.jpg");
    Serve("list.xml", ListXml({{"d", "a.jpg", 10}}));
    StartServer();
    std::string output;
    EXPECT_EQ(Run(output), 0);
    EXPECT_EQ(output, "Processing INI-File\nLoading image 1 of 1\nDownload successfully finished\n");

    CSettingsStore::Write(Settings::strUser, "nobody");
    EXPECT_EQ(Run(output), 1);
    EXPECT_EQ(output, "HttpQueryInfo returned [401]\n");
}

// kill -9 in the middle of a run: the catalogue is whole, every picture it names
// is whole, and the next run removes the half picture and fetches the rest.
TEST_F(UpdateToolTest, KilledRunLeavesAWholeCatalogue)
{
    const std::vector<std::string> bytes = OfferFourPictures();
    // Each picture (about 14 KB) takes seconds: nginx sends one second's worth at
    // once, then keeps to the rate.
    StartServer("4k");
    const pid_t pid = Spawn(m_images.path() + "/../killed.txt");
    // Killed while the second picture is on its way (the first is catalogued).
    const std::string catalogue = m_images.file("pic_info.xml");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kGenerousMs);
    while (std::chrono::steady_clock::now() < deadline &&
           testsupport::ReadFile(catalogue).find("p0.jpg") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    waitpid(pid, &status, 0);

    ASSERT_NO_THROW(util::xml::XML2_Reader().parseFile(catalogue));
    database::CImageDatabase database;
    ASSERT_TRUE(database.Load(catalogue));
    ASSERT_GE(database.GetCount(), 1);
    ASSERT_LT(database.GetCount(), 4);
    for (int i = 0; i < database.GetCount(); ++i) {
        const std::string file = database.GetExistingFile(i);
        ASSERT_FALSE(file.empty());
        const std::string name = file.substr(file.rfind("_") + 1);
        EXPECT_EQ(testsupport::ReadFile(file), bytes.at(static_cast<std::size_t>(name[1] - '0')));
    }
    // No picture under its own name that the catalogue does not hold: a picture
    // is renamed into place only whole, and catalogued under the same lock.
    for (const std::string& name : FolderFiles()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) {
            EXPECT_TRUE(database.HasFile(ImagePath(name))) << name;
        }
    }

    // The restarted server has another port, so all four pictures have new
    // addresses: stored beside those of the killed run, under hashed names where
    // the plain ones are taken, never over them.
    const int killedRunCount = database.GetCount();
    m_server.reset();
    StartServer();
    std::string output;
    EXPECT_EQ(Run(output), 0) << output;
    EXPECT_EQ(FolderFiles().size(), 3u + static_cast<std::size_t>(killedRunCount) + 4u)
        << testing::PrintToString(FolderFiles());
    database::CImageDatabase after;
    ASSERT_TRUE(after.Load(catalogue));
    ASSERT_EQ(after.GetCount(), killedRunCount + 4);
    for (int i = 0; i < after.GetCount(); ++i) {
        const std::string file = after.GetExistingFile(i);
        ASSERT_FALSE(file.empty());
        const std::string name = file.substr(file.rfind("_") + 1);
        EXPECT_EQ(testsupport::ReadFile(file), bytes.at(static_cast<std::size_t>(name[1] - '0'))) << file;
    }
}

// xscreensaver runs one saver per monitor on one image folder. Two updates start
// at once while a third process prunes the folder again and again, as the saver's
// catalogue reload does: one update runs, the other finds the folder taken and
// skips, and the catalogue ends whole, with every offered picture once, none lost
// and no file beside them.
TEST_F(UpdateToolTest, TwoProcessesUpdateOneFolderAtOnce)
{
    const std::vector<std::string> bytes = OfferFourPictures();
    // Slow enough (a second or two) that the prunes meet the update at work.
    StartServer("8k");
    const std::string outputs = m_images.path() + "/..";
    const pid_t updates[2] = {Spawn(outputs + "/first.txt"), Spawn(outputs + "/second.txt")};
    int status[2] = {0, 0};
    bool running[2] = {true, true};
    int prunes = 0;
    while (running[0] || running[1]) {
        int pruneStatus = 0;
        waitpid(Spawn(outputs + "/prune.txt", {"catalogue", "prune"}), &pruneStatus, 0);
        EXPECT_EQ(pruneStatus, 0) << testsupport::ReadFile(outputs + "/prune.txt");
        ++prunes;
        for (int i = 0; i < 2; ++i)
            running[i] = running[i] && waitpid(updates[i], &status[i], WNOHANG) == 0;
    }
    EXPECT_GT(prunes, 1);

    const std::string first = testsupport::ReadFile(outputs + "/first.txt");
    const std::string second = testsupport::ReadFile(outputs + "/second.txt");
    ASSERT_TRUE(WIFEXITED(status[0]) && WIFEXITED(status[1]));
    EXPECT_EQ(WEXITSTATUS(status[0]) + WEXITSTATUS(status[1]), 1) << first << "---\n" << second;
    const std::string& skipped = WEXITSTATUS(status[0]) == 1 ? first : second;
    EXPECT_NE(skipped.find("this one is skipped"), std::string::npos) << skipped;

    database::CImageDatabase database;
    ASSERT_TRUE(database.Load(m_images.file("pic_info.xml")));
    ASSERT_EQ(database.GetCount(), 4);
    std::vector<std::string> files;
    for (int i = 0; i < database.GetCount(); ++i) {
        const std::string file = database.GetExistingFile(i);
        ASSERT_FALSE(file.empty());
        const std::string name = file.substr(file.rfind("_") + 1);
        EXPECT_EQ(testsupport::ReadFile(file), bytes.at(static_cast<std::size_t>(name[1] - '0'))) << file;
        files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::unique(files.begin(), files.end()), files.end()) << testing::PrintToString(files);
    int pictures = 0;
    for (const std::string& name : FolderFiles())
        pictures += name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    EXPECT_EQ(pictures, 4) << testing::PrintToString(FolderFiles());
}
