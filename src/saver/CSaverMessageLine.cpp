/*
 * Queues each report call as a lambda on the view's thread, so the fetch worker never touches the
 * view: status and error lines become status text, and a stored picture reloads the catalogue.
 */
#include "saver/CSaverMessageLine.h"

#include <QMetaObject>

#include "app/CTranslator.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CZandoroPV.h"

namespace saver {

CSaverMessageLine::CSaverMessageLine(CSlideshowWnd& view) : m_view(view) {}

void CSaverMessageLine::SetStatus(const std::string& text)
{
    CSlideshowWnd* view = &m_view;
    QMetaObject::invokeMethod(view, [view, text] { view->ShowStatusText(text, false); }, Qt::QueuedConnection);
}

void CSaverMessageLine::ShowError(const std::string& text)
{
    // An empty error text falls back to a translated generic message.
    const std::string line = text.empty() ? app::CTranslator::Global().Translate("Error while updating images!") : text;
    CSlideshowWnd* view = &m_view;
    QMetaObject::invokeMethod(view, [view, line] { view->ShowStatusText(line, true); }, Qt::QueuedConnection);
}

void CSaverMessageLine::PictureStored()
{
    CSlideshowWnd* view = &m_view;
    QMetaObject::invokeMethod(
        view,
        [view] {
            // The state is checked when the queued call runs.
            if (CZandoroPV* state = view->State())
                state->ReloadCatalogue();
        },
        Qt::QueuedConnection);
}

}
