#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace platform {

// Holds the keyboard and the pointer for one top-level window, so that input
// reaches it whichever window has the focus. The X server refuses a grab for a
// window that is not viewable yet, and a reparenting window manager maps a new
// window some time after the program showed it; so Start() tries at once and
// then every kRetryMs until both grabs hold or kRetryLimitMs have passed. A
// platform without grabs (Qt's offscreen one) never holds them; on Wayland, which
// grabs only for popups, Start() does nothing. Window thread only.
class CInputGrab {
public:
    static constexpr int kRetryMs = 20;
    static constexpr int kRetryLimitMs = 3000;

    // `window` must outlive the object or be destroyed by Qt (it is watched).
    explicit CInputGrab(QWidget& window);
    ~CInputGrab();
    CInputGrab(const CInputGrab&) = delete;
    CInputGrab& operator=(const CInputGrab&) = delete;

    // Tries both grabs now and keeps retrying until they hold.
    void Start();
    // Stops retrying and gives back whatever grab is held.
    void Release();

private:
    void TryGrabs();

    QPointer<QWidget> m_window;
    QTimer m_retry;
    QElapsedTimer m_since;
    bool m_keyboard = false;
    bool m_pointer = false;
};

}
