#include "saver/CMonitorSlideshowWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "saver/CSaverWnd.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CZandoroPV.h"

namespace saver {

CMonitorSlideshowWnd::CMonitorSlideshowWnd(CSaverWnd& owner, QScreen* screen, Pictures pictures)
    : CSlideshowWnd(true, nullptr)
    , m_owner(owner)
    , m_pictures(pictures)
{
    SetCurrentView(&owner);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
}

void CMonitorSlideshowWnd::OnCreate()
{
    CSlideshowWnd::OnCreate();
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
    if (owners->CurrentPicturePath() == state->CurrentPicturePath())
        return;
    state->ShowPicture(owners->CurrentPicturePath(), owners->Painter().Description());
    ShowLoadedPicture();
}

void CMonitorSlideshowWnd::mouseMoveEvent(QMouseEvent* event)
{
    // Positions in this window's own coordinates, as the saver receives them.
    m_owner.OnMouseMove(event->position().toPoint());
}

void CMonitorSlideshowWnd::mousePressEvent(QMouseEvent*)
{
    m_owner.OnMouseButton();
}

void CMonitorSlideshowWnd::keyPressEvent(QKeyEvent* event)
{
    m_owner.OnKey(event->key(), event->modifiers());
}

void CMonitorSlideshowWnd::changeEvent(QEvent* event)
{
    CSlideshowWnd::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive)
        m_owner.OnDeactivate();
}

}
