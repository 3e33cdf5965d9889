#pragma once

#include <cstdint>

#include "platform/CX11HostWindow.h"
#include "saver/CSaverWnd.h"

namespace saver {

// The saver inside a screen-saver host's window (xscreensaver, or a saver that
// runs its hacks). It is the full-screen saver without a screen of its own: it
// draws into the host's window at that window's size and brings the online
// content like the saver, but input is the host's business (the host grabs it
// and decides), so no key, click, movement or loss of focus ends it, and it makes
// no blank windows. It ends on SIGTERM (also SIGINT and SIGHUP), which is how the
// host stops it, and when the host's window goes; either way like a close of the
// saver: the picture index is stored and the catalogue pruned.
//
// Owns itself like CSaverWnd; hold it through a QPointer.
class CHostedSaverWnd : public CSaverWnd {
    Q_OBJECT

public:
    // Embeds a new hosted saver in the X window `hostWindow` (0: the root window
    // of the display's default screen), at that window's size, shows it and
    // starts its online start timer. nullptr when there is no such window. Needs
    // a QApplication on the xcb platform.
    static CHostedSaverWnd* CreateHostedWindow(std::uint32_t hostWindow);

    explicit CHostedSaverWnd(std::uint32_t hostWindow);

    std::uint32_t HostWindow() const { return m_host.Id(); }

protected:
    // Input reaches the hosted saver only when the host lets it through; it
    // changes nothing.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    platform::CX11HostWindow m_host;
};

}
