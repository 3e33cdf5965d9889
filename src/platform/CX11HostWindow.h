#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QTimer>

class QWidget;

namespace platform {

// A foreign X window that one of our widgets lives in: a screen-saver host's
// preview area or its saver window. Embeds the widget at the host's size and
// tells when the host window goes, which nothing in Qt reports.
class CX11HostWindow : public QObject {
    Q_OBJECT

public:
    // How often the host's existence is checked.
    static constexpr int kPollMs = 500;

    explicit CX11HostWindow(std::uint32_t hostWindow);

    // Makes `widget` a child of the host window, covering it (the host's size in
    // device pixels, from the X server), and shows it. False, with the widget
    // untouched, when the host window does not exist. `widget` must be a
    // top-level widget; it stays owned by the caller.
    bool Embed(QWidget& widget) const;

    // Starts checking every kPollMs whether the host window still exists; the
    // first check that finds it gone calls `onGone` (once) and stops checking.
    void WatchForLoss(std::function<void()> onGone);

    std::uint32_t Id() const { return m_hostWindow; }

private:
    void Check();

    std::uint32_t m_hostWindow = 0;
    std::function<void()> m_onGone;
    QTimer m_poll;
};

}
