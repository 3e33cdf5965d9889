// The sway backend and its IPC client against a stand-in of sway's socket that
// records every message and answers with scripted bytes: the frame, sway's
// verdicts, broken and oversized replies, and the command each style sends.
// The real sway runs in tests/e2e/WaylandRunTest.cpp.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "platform/CNoWallpaperService.h"
#include "platform/CSwayIpc.h"
#include "platform/CSwayWallpaper.h"
#include "platform/WallpaperBackends.h"
#include "support/TempDir.h"

namespace {

using platform::CSwayIpc;
using platform::CSwayWallpaper;
using platform::WallpaperStyle;

// Wraps the JSON in a frame of the run-command type, the same type as the request, which is what a
// reply from sway carries.
std::string Reply(const std::string& json)
{
    return CSwayIpc::Frame(CSwayIpc::kRunCommand, json);
}

const std::string kSuccess = Reply(R"([{"success": true}])");

// A socket that takes one connection after another: reads one message each time
// and answers with the next scripted reply (the last one again when they run out).
class SwayStandIn {
public:
    explicit SwayStandIn(std::vector<std::string> replies) : m_replies(std::move(replies))
    {
        m_path = m_folder.file("sway.sock");
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 4), 0);
        m_thread = std::thread([this] { Serve(); });
    }
    // Shutting down the listening socket makes the accept blocked in Serve fail, so Serve returns
    // and join can finish.
    ~SwayStandIn()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    const std::string& Path() const { return m_path; }
    // The raw messages received so far.
    std::vector<std::string> Messages()
    {
        // Serve appends on its own thread, so readers take a copy under the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // The payloads of the messages received so far.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> commands;
        for (const std::string& message : Messages())
            commands.push_back(message.size() >= 14 ? message.substr(14) : std::string());
        return commands;
    }

private:
    void Serve()
    {
        for (std::size_t served = 0;; ++served) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string message(14, '\0');
            // MSG_WAITALL waits for the whole header. A client that sends less records nothing but
            // is still answered.
            if (::recv(client, message.data(), 14, MSG_WAITALL) == 14) {
                std::uint32_t length;
                // The payload length sits after the 6-byte magic, in the machine's byte order.
                std::memcpy(&length, message.data() + 6, 4);
                std::string payload(length, '\0');
                if (length > 0)
                    ::recv(client, payload.data(), length, MSG_WAITALL);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_messages.push_back(message + payload);
            }
            // Connection n gets reply n while there are replies, and then the last one again: with
            // two replies, the third connection gets replies[1]. At least one reply must be given.
            const std::string& reply = m_replies[std::min(served, m_replies.size() - 1)];
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    testsupport::TempDir m_folder;
    std::string m_path;
    std::vector<std::string> m_replies;
    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

TEST(SwayIpcTest, SendsTheFrameAndReadsSwaysVerdict)
{
    struct Case {
        const char* name;
        std::string reply;
        bool succeeds;
        const char* errorPart;
    };
    // A header with no payload whose length is kMaxReply + 1. The client has to refuse it from the
    // header alone.
    std::string oversized = "i3-ipc";
    const std::uint32_t huge = CSwayIpc::kMaxReply + 1;
    const std::uint32_t type = 0;
    oversized.append(reinterpret_cast<const char*>(&huge), 4).append(reinterpret_cast<const char*>(&type), 4);
    // Each case pairs a scripted reply with the outcome it must give and a part of the error text.
    const Case cases[] = {
        {"success", kSuccess, true, ""},
        {"every command must succeed", Reply(R"([{"success": true}, {"success": false}])"), false, "refused"},
        {"sway's reason", Reply(R"([{"success": false, "parse_error": true, "error": "Unknown/invalid command 'x'"}])"),
         false, "Unknown/invalid command 'x'"},
        {"empty list", Reply("[]"), false, "not a list"},
        {"no JSON", Reply("success"), false, "not a list"},
        {"another message type", CSwayIpc::Frame(3, R"([{"success": true}])"), false, "no IPC reply"},
        {"wrong magic", "i4-ipc" + kSuccess.substr(6), false, "no IPC reply"},
        {"length beyond the limit", oversized, false, "no IPC reply"},
        {"cut short", kSuccess.substr(0, kSuccess.size() - 3), false, "ended early"},
        {"no answer at all", "", false, "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwayStandIn sway({c.reply});
        std::string error;
        EXPECT_EQ(CSwayIpc(sway.Path()).RunCommand("output * bg \"'/p.jpg'\" tile #000000", error), c.succeeds);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        const std::vector<std::string> messages = sway.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // Whatever the reply, the request is the command framed with type 0.
        EXPECT_EQ(messages[0], CSwayIpc::Frame(0, "output * bg \"'/p.jpg'\" tile #000000"));
    }
    // The frame: magic, payload length and type in the machine's byte order.
    const std::string frame = CSwayIpc::Frame(0, "abc");
    std::uint32_t length = 0;
    std::memcpy(&length, frame.data() + 6, 4);
    EXPECT_EQ(frame.substr(0, 6), "i3-ipc");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(frame.substr(10, 4), std::string(4, '\0'));
    EXPECT_EQ(frame.substr(14), "abc");
}

TEST(SwayIpcTest, AMissingSocketIsNamed)
{
    testsupport::TempDir folder;
    std::string error;
    EXPECT_FALSE(CSwayIpc(folder.file("gone.sock")).RunCommand("nop", error));
    EXPECT_NE(error.find(folder.file("gone.sock") + " cannot be reached"), std::string::npos) << error;
    // Two hundred characters do not fit in sockaddr_un's sun_path, so the path is refused before
    // any connection is tried.
    EXPECT_FALSE(CSwayIpc(std::string(200, 'x')).RunCommand("nop", error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

class SwayWallpaperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The space and the "$HOME" in the name check that the path reaches sway quoted and
        // unexpanded. The file's contents are never read.
        picture = folder.file("a b $HOME.jpg");
        testsupport::WriteFile(picture, "not read by the backend");
    }
    // Later tests must not find a SWAYSOCK that names this test's removed socket.
    void TearDown() override { unsetenv("SWAYSOCK"); }

    testsupport::TempDir folder;
    std::string picture;
};

TEST_F(SwayWallpaperTest, EachStyleIsOneBackgroundCommandAndIsRecorded)
{
    // The one success reply answers every connection.
    SwayStandIn sway({kSuccess});
    setenv("SWAYSOCK", sway.Path().c_str(), 1);
    CSwayWallpaper backend;
    std::string error;
    const struct {
        WallpaperStyle style;
        const char* mode;
    } cases[] = {{WallpaperStyle::Center, "center"}, {WallpaperStyle::Tile, "tile"}, {WallpaperStyle::Stretch, "stretch"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(backend.Install(picture, c.style, error)) << error;
        // The path is wrapped in single quotes inside double quotes, and the background colour is
        // black.
        EXPECT_EQ(sway.Commands().back(), "output * bg \"'" + picture + "'\" " + c.mode + " #000000");
        // Starting from Center means the Tile and Stretch cases prove that ReadStyle set the
        // value.
        WallpaperStyle read = WallpaperStyle::Center;
        EXPECT_TRUE(backend.ReadStyle(read, error));
        EXPECT_EQ(read, c.style);
        EXPECT_EQ(backend.CurrentWallpaper(), picture);
    }
    // A new style shows the recorded picture again with it.
    ASSERT_TRUE(backend.WriteStyle(WallpaperStyle::Tile, error)) << error;
    EXPECT_EQ(sway.Commands().back(), "output * bg \"'" + picture + "'\" tile #000000");
    // Three installs and this one rewrite make four commands, so ReadStyle and CurrentWallpaper
    // send nothing to sway.
    EXPECT_EQ(sway.Commands().size(), 4u);
}

TEST_F(SwayWallpaperTest, FailuresChangeNothingAndSayWhy)
{
    SwayStandIn sway({Reply(R"([{"success": false, "error": "Invalid output"}])")});
    CSwayWallpaper backend;
    std::string error;

    // No socket announced.
    unsetenv("SWAYSOCK");
    EXPECT_FALSE(backend.Install(picture, WallpaperStyle::Tile, error));
    EXPECT_NE(error.find("SWAYSOCK is not set"), std::string::npos) << error;

    setenv("SWAYSOCK", sway.Path().c_str(), 1);
    // Names sway cannot take, and a file that is not there, never reach sway.
    for (const std::string& bad : {folder.file("it's.jpg"), folder.file("a\"b.jpg"), folder.file("a\\b.jpg"),
                                   folder.file("line\nbreak.jpg"), folder.file("missing.jpg")}) {
        testsupport::WriteFile(bad, "x");
        if (bad.find("missing") != std::string::npos)
            std::remove(bad.c_str());
        error.clear();
        EXPECT_FALSE(backend.Install(bad, WallpaperStyle::Tile, error)) << bad;
        // Each error begins with the backend's prefix and the rejected path.
        EXPECT_EQ(error.rfind("sway wallpaper: " + bad, 0), 0u) << error;
    }
    EXPECT_TRUE(sway.Commands().empty());

    // sway's refusal is passed on, and nothing is recorded.
    EXPECT_FALSE(backend.Install(picture, WallpaperStyle::Tile, error));
    EXPECT_NE(error.find("Invalid output"), std::string::npos) << error;
    // A refused install records no picture.
    EXPECT_EQ(backend.CurrentWallpaper(), "");
}

TEST(WallpaperSessionTest, SwayAndOtherWaylandCompositorsAreRecognised)
{
    using platform::WallpaperDesktop;
    struct Case {
        const char* desktop;
        bool swaySocket;
        bool wayland;
        WallpaperDesktop expected;
    };
    // sway is recognised by its desktop name or by its socket alone. Any other Wayland session
    // without a known service falls to NoWaylandService, and anything off Wayland is bare X11.
    const Case cases[] = {
        {"sway", true, true, WallpaperDesktop::Sway},
        {"sway", false, true, WallpaperDesktop::Sway},
        {"", true, true, WallpaperDesktop::Sway},
        {"Hyprland", false, true, WallpaperDesktop::NoWaylandService},
        {"", false, true, WallpaperDesktop::NoWaylandService},
        {"GNOME", false, true, WallpaperDesktop::Gnome},
        {"KDE", false, true, WallpaperDesktop::Plasma},
        {"openbox", false, false, WallpaperDesktop::BareX11},
        {"", false, false, WallpaperDesktop::BareX11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WallpaperDesktopOf(platform::WallpaperSession{c.desktop, c.swaySocket, c.wayland}), c.expected)
            << c.desktop << " " << c.swaySocket << c.wayland;

    EXPECT_EQ(platform::CreateWallpaperBackend(WallpaperDesktop::Sway)->Name(), "sway");
    // The backend is named after the part of the desktop string before the colon:
    // "Hyprland:wlroots" gives "Hyprland".
    EXPECT_EQ(platform::CreateWallpaperBackend(WallpaperDesktop::NoWaylandService, "Hyprland:wlroots")->Name(),
              "Hyprland");
}

TEST(WallpaperSessionTest, ACompositorWithoutAServiceSaysSoInTheUsersLanguage)
{
    // Both the install and the style write fail. The message follows LANGUAGE and, in either
    // language, mentions sway.
    platform::CNoWallpaperService backend("river");
    const struct {
        const char* language;
        const char* words;
    } cases[] = {{"en", "the river session offers no wallpaper service"}, {"de", "Die Sitzung river bietet keinen Dienst"}};
    for (const auto& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        std::string error;
        EXPECT_FALSE(backend.Install("/p.jpg", WallpaperStyle::Tile, error));
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
        EXPECT_NE(error.find("sway"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(backend.WriteStyle(WallpaperStyle::Tile, error));
        EXPECT_FALSE(error.empty());
    }
    // LANGUAGE is set back to English for the tests that follow.
    setenv("LANGUAGE", "en", 1);
}

}
