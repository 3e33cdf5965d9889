#pragma once

#include "app/IAppServices.h"

namespace platform {

// The program's services for the core: messages as modal message boxes (through
// ShowMessageBox, so the tests' hook sees them) and the quit request as a queued
// call of QCoreApplication::exit, so the caller finishes its work first and
// several requests end the event loop once, with the first request's code.
class CAppServices final : public app::IAppServices {
public:
    void ShowMessage(const std::string& text, app::MessageIcon icon) override;
    void RequestQuit(int exitCode) override;
};

}
