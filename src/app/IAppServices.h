#pragma once

#include <string>

namespace app {

enum class MessageIcon {
    None,
    Information,
    Question,
    Exclamation,
    Stop,
};

// What the core needs of the program around it: a message box and the
// application's quit request. The program connects it to the platform's message
// boxes and event loop; tests connect a recorder; command-line tools print.
class IAppServices {
public:
    virtual ~IAppServices() = default;
    // Shows `text` to the user (modal where there is a user interface).
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // Asks the application to end with `exitCode` once control returns to its
    // event loop; the caller goes on until then.
    virtual void RequestQuit(int exitCode) = 0;
};

}
