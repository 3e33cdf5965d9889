#pragma once

#include <functional>
#include <string>

#include "app/IAppServices.h"

class QWidget;

namespace platform {

// The buttons a message box offers.
enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
};

// The button that closed a box; the values are the classic dialog result ids
// (IDOK 1, IDCANCEL 2, ...), which callers compare against.
enum class MessageResult {
    Ok = 1,
    Cancel = 2,
    Retry = 4,
    Yes = 6,
    No = 7,
};

// One message box as the program asks for it. Texts are 8-bit ISO-8859-1 like
// every text of the core.
struct MessageBoxRequest {
    QWidget* parent = nullptr;
    std::string text;
    std::string caption;
    app::MessageIcon icon = app::MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageBoxHook = std::function<MessageResult(const MessageBoxRequest&)>;
using MessageBoxSink = std::function<void(const MessageBoxRequest&)>;

// Shows a modal message box and returns the button that closed it. An empty
// caption shows the application's display name. Closing the box without a button
// (Escape, the close box) answers Cancel or No where the box has one, else Ok.
// With a sink installed, the sink gets the request and the box's default button
// (DefaultAnswer) answers at once; no box appears. Otherwise, with a hook
// installed, the hook sees the request and answers instead. Window thread only.
MessageResult ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                             app::MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);

// Installs the hook that sees and answers every box (tests); an empty function
// restores real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

// Installs the sink that takes every box while a window that holds the keyboard
// and pointer grabs runs: a modal box could never get input there, and the window
// could not end under it. An empty function restores boxes. Returns the sink it
// replaces, so that a nested owner can put it back.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// The answer of a box nobody waits for: its first button (Ok, Yes), except that a
// box offering Retry answers Cancel, so that nothing retries without end.
MessageResult DefaultAnswer(MessageButtons buttons);

}
