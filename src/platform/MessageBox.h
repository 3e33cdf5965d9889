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

// Shows a modal message box and returns the button that closed it. An empty
// caption shows the application's display name. Closing the box without a button
// (Escape, the close box) answers Cancel or No where the box has one, else Ok.
// With a hook installed, the hook sees the request and answers instead; no box
// appears. Window thread only.
MessageResult ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                             app::MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);

// Installs the hook that sees and answers every box (tests); an empty function
// restores real boxes.
void SetMessageBoxHook(MessageBoxHook hook);

}
