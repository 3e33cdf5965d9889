#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QColor>

#include "platform/MessageBox.h"
#include "support/Waiting.h"

namespace configtest {

// The test program's QApplication (offscreen), made on first use; the desktop is
// GNOME with its settings in a key file of the test's home.
void EnsureApplication();
// Removes every stored setting: each test starts from the defaults.
void ForgetSettings();

// Writes a JPEG of `width` x `height` in one colour.
void WritePicture(const std::string& path, int width, int height, QColor colour);
// A catalogue (pic_info.xml in `folder`) naming `names`, oldest first, one hour
// apart, each `bytes` large.
void WriteCatalogue(const std::string& folder, const std::vector<std::string>& names, long long bytes = 1000);

// Processes events until `done` holds or `limitMs` have passed; false then. A
// bound against hangs, not a speed check.
bool WaitUntil(const std::function<bool()>& done, int limitMs = testsupport::kGenerousMs);

// Sees every message box while it lives and answers with `answer` (Yes when none).
class MessageRecorder {
public:
    explicit MessageRecorder(platform::MessageResult answer = platform::MessageResult::Yes);
    ~MessageRecorder();
    void Answer(platform::MessageResult answer) { m_answer = answer; }
    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageResult m_answer;
};

}
