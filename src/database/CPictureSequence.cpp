#include "database/CPictureSequence.h"

#include <utility>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "util/Random.h"
#include "util/XML2_Exception.h"

namespace database {

CPictureSequence::CPictureSequence(const CImageDatabase& catalogue, ShowPicture show)
    : m_catalogue(catalogue)
    , m_show(std::move(show))
{
}

void CPictureSequence::ReadStoredState()
{
    m_index = app::CSettingsStore::ReadInt(app::Settings::iIdexOfNextFile);
    const auto count = static_cast<std::uint32_t>(m_catalogue.GetCount());
    if (count < static_cast<std::uint32_t>(m_index))
        m_index = 0;
    m_randomOrder = app::CSettingsStore::ReadFlag(app::Settings::bCheckRandomOrder);
}

void CPictureSequence::StoreIndex() const
{
    app::CSettingsStore::Write(app::Settings::iIdexOfNextFile, m_index);
}

void CPictureSequence::MoveIndex(std::uint32_t count)
{
    if (!m_randomOrder) {
        const std::uint32_t next = static_cast<std::uint32_t>(m_index) + 1;
        m_index = next >= count ? 0 : static_cast<std::int32_t>(next);
        return;
    }
    if (count == 1) {
        m_index = 0;
        return;
    }
    // The generator does not repeat itself for long, so this ends after a few draws.
    std::int32_t drawn = m_index;
    while (drawn == m_index)
        drawn = static_cast<std::int32_t>(static_cast<std::uint32_t>(util::Random::Next()) % count);
    m_index = drawn;
}

bool CPictureSequence::IsShownElsewhere(std::int32_t index) const
{
    try {
        const std::string path = m_catalogue.GetExistingFile(index);
        return !path.empty() && m_shownElsewhere(path);
    } catch (const util::XML2_Exception&) {
        return false;
    }
}

void CPictureSequence::PassOverShownElsewhere(std::uint32_t count, std::int32_t previous)
{
    if (!m_shownElsewhere)
        return;
    // First a picture that is neither shown elsewhere nor (in random order) the
    // one before; then one that is only not shown elsewhere: a picture shown
    // twice in a row beats two neighbours showing the same one.
    for (const bool allowRepeat : {false, true}) {
        auto candidate = static_cast<std::uint32_t>(m_index);
        for (std::uint32_t tries = 0; tries < count; ++tries) {
            const auto index = static_cast<std::int32_t>(candidate);
            const bool repeat = m_randomOrder && count > 1 && index == previous;
            if ((allowRepeat || !repeat) && !IsShownElsewhere(index)) {
                m_index = index;
                return;
            }
            candidate = candidate + 1 >= count ? 0 : candidate + 1;
        }
    }
}

std::string CPictureSequence::DescriptionOf(int index) const
{
    if (!app::CSettingsStore::ReadFlag(app::Settings::bCheckDescription))
        return {};
    try {
        return m_catalogue.GetDescription(index);
    } catch (const util::XML2_Exception&) {
        // A hand-edited entry without a description: show the picture without one.
        return {};
    }
}

bool CPictureSequence::AdvancePicture()
{
    const int count = m_catalogue.GetCount();
    if (count <= 0)
        return false;
    const std::int32_t previous = m_index;
    MoveIndex(static_cast<std::uint32_t>(count));
    PassOverShownElsewhere(static_cast<std::uint32_t>(count), previous);

    std::string path;
    try {
        path = m_catalogue.GetExistingFile(m_index);
    } catch (const util::XML2_Exception&) {
        // An entry without a file path is passed over like a vanished picture.
        return false;
    }
    if (path.empty())
        return false;
    const std::string description = DescriptionOf(m_index);
    m_currentPath = path;
    return m_show ? m_show(m_currentPath, description) : false;
}

}
