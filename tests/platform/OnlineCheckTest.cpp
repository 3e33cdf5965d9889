// The online check against a NetworkManager stand-in on a private bus.
#include <cstdlib>
#include <string>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "DesktopServices.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/OnlineCheck.h"
#include "support/TestApplication.h"

namespace {

namespace settings = app::Settings;

constexpr const char* kNetworkManager = "org.freedesktop.NetworkManager";

// NetworkManager's numbers.
enum State : unsigned { kUnknown = 0, kAsleep = 10, kDisconnected = 20, kConnecting = 40, kLocal = 50, kSite = 60,
                        kGlobal = 70 };
// Connectivity and Metered use the same numbering as NetworkManager's own properties.
enum Connectivity : unsigned { kConnectivityUnknown = 0, kNone = 1, kPortal = 2, kFull = 4 };
enum Metered : unsigned { kMeteredUnknown = 0, kYes = 1, kNo = 2, kGuessYes = 3, kGuessNo = 4 };

// A bus of the test's own with a NetworkManager that reports the given numbers.
struct NetworkManagerBus {
    NetworkManagerBus(unsigned state, unsigned connectivity, unsigned metered)
    {
        // Because of the short circuit, Start is not tried without a running bus; started is false
        // if either step fails.
        started = bus.Running()
                  && bus.Start(QStringLiteral(ZANDORO_NETWORKMANAGER_STAND_IN),
                               {QString::number(state), QString::number(connectivity), QString::number(metered)},
                               kNetworkManager);
    }
    // The tests hand this session address to NetworkAllowsGoingOnline as the bus to ask.
    static std::string Address() { return std::getenv("DBUS_SESSION_BUS_ADDRESS"); }

    // Declared before started, so the private bus is built before the constructor body calls
    // Start.
    testsupport::PrivateBus bus;
    bool started = false;
};

class OnlineCheckTest : public testing::Test {
protected:
    void SetUp() override { testsupport::Application(); }
};

TEST_F(OnlineCheckTest, DownNetworksAndMeteredConnectionsKeepTheSaverOffLine)
{
    struct Case {
        const char* name;
        unsigned state, connectivity, metered;
        bool allowed;
    };
    // The table implies these rules: Yes or GuessYes metering denies, and a known state below
    // Global denies. An unknown state allows unless connectivity is None.
    const Case cases[] = {
        {"connected", kGlobal, kFull, kNo, true},
        {"connected, probably not metered", kGlobal, kFull, kGuessNo, true},
        {"connected, metering unknown", kGlobal, kFull, kMeteredUnknown, true},
        {"metered", kGlobal, kFull, kYes, false},
        {"probably metered", kGlobal, kFull, kGuessYes, false},
        {"disconnected", kDisconnected, kNone, kMeteredUnknown, false},
        {"asleep", kAsleep, kConnectivityUnknown, kMeteredUnknown, false},
        {"connecting", kConnecting, kConnectivityUnknown, kNo, false},
        {"local only", kLocal, kNone, kNo, false},
        {"behind a portal", kSite, kPortal, kNo, false},
        {"state unknown", kUnknown, kConnectivityUnknown, kMeteredUnknown, true},
        {"state unknown, no connectivity", kUnknown, kNone, kNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManagerBus network(c.state, c.connectivity, c.metered);
        ASSERT_TRUE(network.started);
        EXPECT_EQ(platform::NetworkAllowsGoingOnline(NetworkManagerBus::Address()), c.allowed);
    }
}

TEST_F(OnlineCheckTest, WithoutNetworkManagerOrWithoutABusTheAnswerIsYes)
{
    {
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.Running());
        // Nothing owns the NetworkManager name on this bus, and the answer is still yes.
        EXPECT_TRUE(platform::NetworkAllowsGoingOnline(NetworkManagerBus::Address()));
    }
    // An address where no bus listens also gives yes.
    EXPECT_TRUE(platform::NetworkAllowsGoingOnline("unix:path=/nonexistent-zandoro-bus"));
}

TEST_F(OnlineCheckTest, TheSettingDecidesWhetherTheSystemBusIsAsked)
{
    // A metered connection, so the answer is no whenever the bus is asked.
    NetworkManagerBus network(kGlobal, kFull, kYes);
    ASSERT_TRUE(network.started);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", NetworkManagerBus::Address().c_str(), 1);
    app::CSettingsStore::Write(settings::bCheckNoConnectionIfOffline, 0);
    EXPECT_TRUE(platform::OnlineCheckAllows());
    app::CSettingsStore::Write(settings::bCheckNoConnectionIfOffline, 1);
    EXPECT_FALSE(platform::OnlineCheckAllows());
    // Removed so that later tests do not reach this bus.
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}
