/*
 * Holds one view's slideshow state. The constructor builds the painter, ticker and catalogue,
 * loads the catalogue, then builds the sequence around a callback into ShowPicture. Each picture
 * the sequence picks therefore passes through the painter and records its path. Paint draws from
 * that state, and the destructor stores the index when the view keeps one.
 */
#include "saver/CZandoroPV.h"

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CFolderLock.h"
#include "database/CImageDatabase.h"
#include "database/CPictureSequence.h"
#include "online/CTicker.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CSlideshowWnd.h"

namespace saver {

CZandoroPV::CZandoroPV(CSlideshowWnd& view)
    : m_painter(std::make_unique<CSlideshowPainter>(view.Layout(), view.PixelSize(), view,
                                                    view.BackgroundToShare()))
    , m_ticker(std::make_unique<online::CTicker>())
    , m_catalogue(std::make_unique<database::CImageDatabase>())
    , m_keepsIndex(view.KeepsPictureIndex())
{
    // The catalogue is loaded and pruned before the sequence exists, so the stored state it reads
    // and its first advance see the pruned list.
    ReloadCatalogue();
    m_sequence = std::make_unique<database::CPictureSequence>(
        *m_catalogue, [this](const std::string& path, const std::string& description) {
            return ShowPicture(path, description);
        });
    // The lambda keeps a reference to the view; the view owns this state through m_state, so the
    // view outlives it.
    m_sequence->SetShownElsewhere([&view](const std::string& path) { return view.PictureShownElsewhere(path); });
    m_sequence->ReadStoredState();
    m_sequence->AdvancePicture();
}

CZandoroPV::~CZandoroPV()
{
    // Views that keep no index skip this, so such a view never writes the index.
    if (m_sequence && m_keepsIndex)
        m_sequence->StoreIndex();
}

void CZandoroPV::ReloadCatalogue()
{
    // A picture update may be adding a picture right now: its add and this load,
    // prune, save and stray clean-up never meet halfway.
    const database::CFolderLock lock(app::AppContext::GetDatabaseFolderPath(), database::CFolderLock::Kind::Catalogue,
                                     database::CFolderLock::Wait::Block);
    // A failed load only requests a quit; Prune and RemoveStrayFiles still run on whatever the
    // catalogue holds.
    if (!m_catalogue->Load(app::AppContext::GetCatalogueFilePath())) {
        // This message exists in German only and is shown so in every language.
        app::AppContext::ShowMessage("Kann Datenbank nicht laden.", app::MessageIcon::None);
        app::AppContext::RequestQuit(-1);
    }
    m_catalogue->Prune();
    m_catalogue->RemoveStrayFiles();
}

int CZandoroPV::PictureCount() const
{
    return m_catalogue->GetCount();
}

bool CZandoroPV::AdvancePicture()
{
    return m_sequence->AdvancePicture();
}

bool CZandoroPV::ShowPicture(const std::string& path, const std::string& description)
{
    m_currentPath = path;
    // The painter's answer is kept so LastLoadFullScreen can report it after the sequence's
    // callback returns.
    m_lastLoadFullScreen = m_painter->LoadPicture(path, description);
    return m_lastLoadFullScreen;
}

void CZandoroPV::Paint(QImage& screen, const QRect& clip)
{
    // With an empty catalogue only the clock is drawn.
    if (PictureCount() > 0) {
        m_painter->DrawPicture(screen, clip, *m_ticker);
        if (app::CSettingsStore::ReadFlag(app::Settings::bCheckDescription))
            m_painter->DrawDescription(screen, clip);
    }
    m_painter->DrawClock(screen, clip);
}

}
