/*
 * Runs a slideshow on another monitor that the saver window drives: its own timers are stopped as
 * they fire, and FollowPictureChange either takes the owner's current picture and description or
 * advances its own sequence. The owner's state, painter and background are looked up again on each
 * call.
 */
#include "saver/CMonitorSlideshowWnd.h"

#include <QScreen>

#include "platform/WindowSystem.h"
#include "saver/CSaverInputRelay.h"
#include "saver/CSaverWnd.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CZandoroPV.h"

namespace saver {

CMonitorSlideshowWnd::CMonitorSlideshowWnd(CSaverWnd& owner, QScreen* screen, Pictures pictures)
    : CSlideshowWnd(true, nullptr, CViewPixels::Place::WindowBuffer)
    , m_owner(owner)
    , m_pictures(pictures)
{
    // The saver window, not this one, stays the current view.
    SetCurrentView(&owner);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    new CSaverInputRelay(owner, *this);
    if (screen)
        platform::PutOnScreen(*this, screen);
}

void CMonitorSlideshowWnd::OnCreate()
{
    CSlideshowWnd::OnCreate();
    // A monitor showing the same picture takes the owner's picture as soon as it is created.
    if (m_pictures == Pictures::SamePicture)
        ShowOwnersPicture();
}

void CMonitorSlideshowWnd::OnTimer(int id)
{
    // The view's own timers (start-up, picture change, panels) never run here:
    // the saver window drives this view.
    Timers().Stop(id);
}

bool CMonitorSlideshowWnd::PictureShownElsewhere(const std::string& path) const
{
    // Only an own sequence avoids repeats; the owner checks this path against the monitors before
    // this one.
    return m_pictures == Pictures::OwnSequence && m_owner.PictureShownBefore(*this, path);
}

QImage CMonitorSlideshowWnd::BackgroundToShare() const
{
    const CSlideshowPainter* painter = m_owner.Painter();
    return painter ? painter->Background() : QImage();
}

void CMonitorSlideshowWnd::FollowPictureChange()
{
    CZandoroPV* state = State();
    // With no pictures the monitor stays as it is.
    if (!state || state->PictureCount() == 0)
        return;
    if (m_pictures == Pictures::SamePicture) {
        ShowOwnersPicture();
        return;
    }
    state->AdvancePicture();
    ShowLoadedPicture();
}

void CMonitorSlideshowWnd::ShowOwnersPicture()
{
    CZandoroPV* state = State();
    CZandoroPV* owners = m_owner.State();
    if (!state || !owners || owners->CurrentPicturePath().empty())
        return;
    // When the path is the same, nothing is reloaded or drawn again.
    if (owners->CurrentPicturePath() == state->CurrentPicturePath())
        return;
    state->ShowPicture(owners->CurrentPicturePath(), owners->Painter().Description());
    ShowLoadedPicture();
}

}
