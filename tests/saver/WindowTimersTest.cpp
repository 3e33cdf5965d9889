/*
 * Tests a timer set keyed by integer ids that calls one handler with each firing id. Starting an
 * id again replaces its period, and the handler may stop or start timers from inside its own call.
 * Each test makes sure a Qt application exists, then spins events until enough firings arrive.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/CWindowTimers.h"
#include "support/TestApplication.h"

namespace {


}

TEST(WindowTimers, RepeatUntilStoppedAndRestartWithANewPeriod)
{
    testsupport::Application();
    std::vector<int> fired;
    platform::CWindowTimers timers([&](int id) { fired.push_back(id); });
    EXPECT_FALSE(timers.IsActive(7));
    EXPECT_EQ(timers.Period(7), -1);

    timers.Start(7, 1);
    timers.Start(7, 2); // restarts the same id
    EXPECT_EQ(timers.Period(7), 2);
    // SpinUntil's result is not checked here; the next EXPECT_GE reports a timeout instead.
    testsupport::SpinUntil([&] { return fired.size() >= 3; });
    EXPECT_GE(fired.size(), 3u);
    EXPECT_TRUE(timers.IsActive(7));
    timers.Stop(7);
    timers.Stop(99);
    EXPECT_FALSE(timers.IsActive(7));
}

TEST(WindowTimers, AHandlerMayStopItsOwnTimerAndStartOthers)
{
    testsupport::Application();
    std::vector<int> fired;
    platform::CWindowTimers* self = nullptr;
    platform::CWindowTimers timers([&](int id) {
        fired.push_back(id);
        // Each timer stops itself on its first firing, so id 7 fires once and the 8 it starts
        // fires once, leaving fired as exactly {7, 8}.
        self->Stop(id);
        if (id == 7)
            self->Start(8, 1);
    });
    self = &timers;
    timers.Start(7, 1);
    testsupport::SpinUntil([&] { return fired.size() >= 2; });
    ASSERT_EQ(fired, (std::vector<int>{7, 8}));
    EXPECT_FALSE(timers.IsActive(7));
    EXPECT_FALSE(timers.IsActive(8));
    timers.Start(9, 1);
    timers.StopAll();
    EXPECT_FALSE(timers.IsActive(9));
}
