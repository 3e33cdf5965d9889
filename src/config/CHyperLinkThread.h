#pragma once

#include <string>

#include <QString>

namespace config {

// One opening of a link: the desktop opens the address (or the parameter program
// is started with the address as its argument); neither waits for the browser.
// When that fails, a beep sounds and the message "Can't open link:\n\n" with the
// reason appears, posted to the window thread.
class CHyperLinkThread {
public:
    void SetAddress(const QString& address) { m_address = address; }
    // A program to open the address with; empty (the default) lets the desktop choose.
    void SetParameter(const QString& parameter) { m_parameter = parameter; }

    // Opens on the calling thread and reports a failure; returns the opener's
    // result (platform::OpenAddress).
    int Run() const;

    // Runs the opening on the calling thread, the window thread: the desktop's
    // opener and the handlers tests install belong to it.
    static void Start(const CHyperLinkThread& thread);
    // The openings started and not yet ended.
    static int RunningCount();
    // Waits until no opening runs, at most `timeoutMs`; true when none runs. The
    // links call it as they go, so that the program never ends under an opening
    // that still uses Qt's desktop services.
    static bool WaitUntilIdle(int timeoutMs);

    // The text the failure message shows for `result`.
    static std::string FailureText(int result);

private:
    QString m_address;
    QString m_parameter;
};

}
