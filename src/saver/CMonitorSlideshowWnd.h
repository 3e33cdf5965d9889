#pragma once

#include <string>

#include "saver/CSlideshowWnd.h"

class QScreen;

namespace saver {

class CSaverWnd;

// The slideshow on one of the other monitors while the saver runs, when the
// user asked for more than black there: the background artwork with a picture
// and its description, no panels and no activity lights (those belong to the
// saver window on the primary monitor). It runs no timers of its own: the saver
// window moves it on with its own picture change (FollowPictureChange). Its
// picture index is never stored. Like a blank window it is shown full screen
// without taking the activation, and its mouse, key and activation input goes
// to the saver window, so input on any monitor ends the saver. Owned by the
// saver window, which stays the process's current view.
class CMonitorSlideshowWnd : public CSlideshowWnd {
    Q_OBJECT

public:
    // What the monitor shows.
    enum class Pictures {
        OwnSequence, // its own picture sequence, never the picture of a monitor before it
        SamePicture, // the saver window's picture
    };

    CMonitorSlideshowWnd(CSaverWnd& owner, QScreen* screen, Pictures pictures);

    // The saver window changed its picture: the next picture of the own
    // sequence, or the saver window's picture.
    void FollowPictureChange();
    Pictures Source() const { return m_pictures; }

    bool KeepsPictureIndex() const override { return false; }
    bool PictureShownElsewhere(const std::string& path) const override;
    // The saver window's background: monitors of its size share its pixels.
    QImage BackgroundToShare() const override;
    void OnTimer(int id) override;

protected:
    void OnCreate() override;

private:
    void ShowOwnersPicture();

    CSaverWnd& m_owner;
    Pictures m_pictures;
};

}
