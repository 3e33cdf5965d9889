/*
 * Tests platform::ShowMessageBox and its two ways of being intercepted. A hook replaces the box
 * and supplies the answer. A sink takes each request ahead of any hook, and the box's default
 * answers at once. With neither, a real QMessageBox is driven from a zero-delay timer that runs
 * once the box's modal loop is going. The tests also check that app::AppContext passes ShowMessage
 * through CAppServices to the same hook or sink, and that RequestQuit is queued so the loop ends
 * with the first code.
 */
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/AppContext.h"
#include "platform/CAppServices.h"
#include "platform/MessageBox.h"
#include "support/TestApplication.h"

namespace {

class MessageBoxTest : public testing::Test {
protected:
    // Every test needs the shared application object before any box or timer is made.
    void SetUp() override { testsupport::Application(); }
    void TearDown() override
    {
        // Empty function objects remove the hook and the sink, so a lambda capturing one test's
        // locals is never called by the next test.
        platform::SetMessageBoxHook({});
        platform::SetMessageBoxSink({});
    }
};

TEST_F(MessageBoxTest, HookSeesTheRequestAndAnswersIt)
{
    std::vector<platform::MessageBoxRequest> seen;
    // The hook's return value becomes ShowMessageBox's result, and the hook gets the request
    // unchanged.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& request) {
        seen.push_back(request);
        return platform::MessageResult::No;
    });
    // Non-ASCII bytes and an empty line in the text show that the hook receives the bytes exactly
    // as passed, with no conversion.
    const auto result = platform::ShowMessageBox(nullptr, "Gr\xFC\xDF" "e\n\nzwei", "Error:",
                                                 app::MessageIcon::Stop, platform::MessageButtons::YesNo);
    EXPECT_EQ(result, platform::MessageResult::No);
    // Stops before seen[0] is read if the hook did not run exactly once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Gr\xFC\xDF" "e\n\nzwei");
    EXPECT_EQ(seen[0].caption, "Error:");
    EXPECT_EQ(seen[0].icon, app::MessageIcon::Stop);
    EXPECT_EQ(seen[0].buttons, platform::MessageButtons::YesNo);
}

// Without a hook a real box appears, shows the Latin-1 text as Unicode and
// answers the button that was pressed, or the safe answer when it is closed.
TEST_F(MessageBoxTest, RealBoxShowsTextAndReportsTheButton)
{
    struct Case {
        platform::MessageButtons buttons;
        QMessageBox::StandardButton press; // NoButton: closed with Escape
        platform::MessageResult expected;
    };
    const Case cases[] = {
        {platform::MessageButtons::Ok, QMessageBox::Ok, platform::MessageResult::Ok},
        {platform::MessageButtons::OkCancel, QMessageBox::Cancel, platform::MessageResult::Cancel},
        {platform::MessageButtons::YesNo, QMessageBox::Yes, platform::MessageResult::Yes},
        {platform::MessageButtons::YesNo, QMessageBox::NoButton, platform::MessageResult::No},
        {platform::MessageButtons::RetryCancel, QMessageBox::Retry, platform::MessageResult::Retry},
    };
    for (const Case& c : cases) {
        QString shownText;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // The zero-delay timer fires only after ShowMessageBox has entered the box's own modal
        // loop, so activeModalWidget is the box by then.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            shownIcon = box->icon();
            // reject is what Escape or closing the window does, and the YesNo case expects No from
            // it.
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        const auto result = platform::ShowMessageBox(nullptr, "F\xFChltemperatur", "", app::MessageIcon::Exclamation,
                                                     c.buttons);
        EXPECT_EQ(result, c.expected);
        // The byte \xFC must come out as U+00FC, so the text is read as Latin-1, not UTF-8.
        EXPECT_EQ(shownText, QString::fromUtf8("F\u00FChltemperatur"));
        // app::MessageIcon::Exclamation maps to QMessageBox::Warning.
        EXPECT_EQ(shownIcon, QMessageBox::Warning);
    }
}

TEST_F(MessageBoxTest, ServicesShowThroughTheHookAndQuitOnceWithTheFirstCode)
{
    platform::CAppServices services;
    // SetServices is undone at the end of the test so later tests see no services.
    app::AppContext::SetServices(&services);
    std::vector<std::string> texts;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& request) {
        texts.push_back(request.text);
        EXPECT_EQ(request.icon, app::MessageIcon::Stop);
        return platform::MessageResult::Ok;
    });
    app::AppContext::ShowMessage("no pictures", app::MessageIcon::Stop);
    EXPECT_EQ(texts, std::vector<std::string>{"no pictures"});

    // The quit request is queued: the caller goes on, then the loop ends once.
    bool afterRequest = false;
    QTimer::singleShot(0, [&] {
        // Both requests come from inside the running loop; exec returning -1 shows the second
        // code, 5, does not replace the first.
        app::AppContext::RequestQuit(-1);
        app::AppContext::RequestQuit(5);
        afterRequest = true;
    });
    EXPECT_EQ(testsupport::Application().exec(), -1);
    // afterRequest being true shows that RequestQuit returned to its caller rather than ending the
    // loop on the spot.
    EXPECT_TRUE(afterRequest);
    app::AppContext::SetServices(nullptr);
}

// While a sink is installed (a window that holds the grabs runs) no box appears and
// nobody waits: the sink gets the request, ahead of any hook, and the box's default
// answers; a box offering Retry answers Cancel, so that no caller retries forever.
TEST_F(MessageBoxTest, SinkTakesEveryBoxAndTheDefaultAnswersAtOnce)
{
    int hookCalls = 0;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRequest&) {
        ++hookCalls;
        return platform::MessageResult::No;
    });
    std::vector<std::string> sunk;
    // SetMessageBoxSink returns the sink it replaced; here that is empty because TearDown cleared
    // it.
    const platform::MessageBoxSink before =
        platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& request) { sunk.push_back(request.text); });
    EXPECT_FALSE(before);
    struct Case {
        platform::MessageButtons buttons;
        platform::MessageResult answer;
    };
    // Each default is the first button offered, except RetryCancel, which gives Cancel.
    const Case cases[] = {
        {platform::MessageButtons::Ok, platform::MessageResult::Ok},
        {platform::MessageButtons::OkCancel, platform::MessageResult::Ok},
        {platform::MessageButtons::YesNo, platform::MessageResult::Yes},
        {platform::MessageButtons::YesNoCancel, platform::MessageResult::Yes},
        {platform::MessageButtons::RetryCancel, platform::MessageResult::Cancel},
    };
    // No timer closes anything here, so a real box would block this call.
    for (const Case& c : cases)
        EXPECT_EQ(platform::ShowMessageBox(nullptr, "line", "", app::MessageIcon::Stop, c.buttons), c.answer);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    platform::CAppServices services;
    app::AppContext::SetServices(&services);
    app::AppContext::ShowMessage("through the services", app::MessageIcon::Stop);
    app::AppContext::SetServices(nullptr);
    // The ShowMessage call through the services reaches the sink as well, which makes one more
    // than the cases.
    EXPECT_EQ(sunk.size(), std::size(cases) + 1);
    EXPECT_EQ(sunk.back(), "through the services");
    EXPECT_EQ(hookCalls, 0);

    // Taken away, the hook sees boxes again.
    EXPECT_TRUE(platform::SetMessageBoxSink({}));
    // Called without a buttons argument, the box reaches the hook once the sink is gone.
    platform::ShowMessageBox(nullptr, "line", "", app::MessageIcon::Stop);
    EXPECT_EQ(hookCalls, 1);
}

}
