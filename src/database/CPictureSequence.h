#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace database {

class CImageDatabase;

// Which picture of a catalogue the slideshow shows next, and the index that
// carries the position from one run of the saver to the next.
//
// The slideshow state owns one sequence next to its catalogue and uses it so:
//   1. after loading, pruning and cleaning the catalogue: ReadStoredState(), then
//      AdvancePicture() once for the first picture;
//   2. whenever the view moves on to another picture: AdvancePicture();
//   3. when the view is destroyed: StoreIndex().
// Reloading the catalogue in between is fine: the index is not adjusted, the next
// advance wraps it to the new count.
//
// Window thread only. Random order draws from util::Random.
class CPictureSequence {
public:
    // Loads and shows the picture at `path` with `description` (empty when
    // descriptions are off); true when the view accepted it.
    using ShowPicture = std::function<bool(const std::string& path, const std::string& description)>;
    // True when the picture at `path` is on show elsewhere right now (another
    // monitor), so the sequence passes it over.
    using ShownElsewhere = std::function<bool(const std::string& path)>;

    // `catalogue` is not owned and must outlive the sequence. `show` is called by
    // AdvancePicture only.
    CPictureSequence(const CImageDatabase& catalogue, ShowPicture show);

    // Reads the index from iIdexOfNextFile (section CZandoroPV, default -1) and the
    // random-order flag from bCheckRandomOrder. An index above the number of
    // entries, both taken as unsigned 32-bit numbers, becomes 0: so -1 always does,
    // while an index equal to the count stays and wraps at the first advance.
    void ReadStoredState();
    // Writes the index to iIdexOfNextFile, so the next run continues after it.
    void StoreIndex() const;

    // Chooses the next picture and has it shown. False, with the index unchanged,
    // when the catalogue is empty or has no document. Otherwise the index moves on:
    //   random order: 0 for a single entry; else numbers Random::Next() % count
    //     are drawn until one differs from the current index (never the same
    //     picture twice in a row);
    //   catalogue order: index + 1, and 0 once that reaches the count (unsigned).
    // False, keeping the new index, when that entry's picture is gone or the
    // entry names no picture of the image folder (so the next call moves past it).
    // With a ShownElsewhere test set, an index whose picture is shown elsewhere
    // moves on in catalogue order to the first one that is not, in random order
    // never back to the index it came from unless that is the only picture not
    // shown elsewhere; when every picture is shown elsewhere the drawn index stays.
    // Otherwise the path becomes the current path and the result is `show`'s. The
    // description is d when bCheckDescription is set (read at every call), else
    // empty; an entry without d is shown with an empty one.
    bool AdvancePicture();

    std::int32_t GetIndex() const { return m_index; }
    void SetIndex(std::int32_t index) { m_index = index; }
    void SetShownElsewhere(ShownElsewhere test) { m_shownElsewhere = std::move(test); }
    bool IsRandomOrder() const { return m_randomOrder; }
    void SetRandomOrder(bool randomOrder) { m_randomOrder = randomOrder; }
    // The file of the picture chosen last; empty before the first.
    const std::string& GetCurrentPath() const { return m_currentPath; }

private:
    void MoveIndex(std::uint32_t count);
    void PassOverShownElsewhere(std::uint32_t count, std::int32_t previous);
    bool IsShownElsewhere(std::int32_t index) const;
    std::string DescriptionOf(int index) const;

    const CImageDatabase& m_catalogue;
    ShowPicture m_show;
    ShownElsewhere m_shownElsewhere;
    std::int32_t m_index = -1;
    bool m_randomOrder = true;
    std::string m_currentPath;
};

}
