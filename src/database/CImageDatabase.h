#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/CImageFolder.h"
#include "database/DatabaseLimit.h"
#include "util/XML2_Element.h"

namespace database {

// The image catalogue: one pic_info.xml document held in memory, and the image
// folder that holds the catalogue and the pictures it names. Every entry is an
// ENTRY child of the root DATABASE with the attributes
//   d  description, f  file size in bytes, ft  publication time (seconds since
//   1970), l  download address, n  full path of the picture file.
// Entry indexes are 0-based positions among the root's children.
//
// Several instances may exist (slideshow, picture update, short-lived pruning and
// wallpaper instances); they share nothing but the file, and the last Save wins.
// One thread at a time per instance.
//
// The image folder is the folder of the catalogue path given to Load. Files are
// looked at and deleted only through CImageFolder: a picture path counts only when
// it names a regular file directly inside that folder, so a hand-edited or hostile
// catalogue can never make the database open or delete anything elsewhere.
class CImageDatabase {
public:
    CImageDatabase();
    ~CImageDatabase();
    CImageDatabase(const CImageDatabase&) = delete;
    CImageDatabase& operator=(const CImageDatabase&) = delete;

    // Replaces the held document by the catalogue at `path`. No file: an empty
    // DATABASE. A file that cannot be read (no permission, or a folder, FIFO or
    // device of that name, which is never waited for): no document at all (and
    // success), so nothing is written over it. A file that is not well-formed is
    // set aside as "pic_info.xml.bad" next to it (or, failing that, deleted) and
    // the catalogue starts empty, silently. A malformed file met while a load is already
    // recovering (the process-wide recovery mark is set) makes Load fail.
    bool Load(const std::string& path);
    // Sorts with SortByTime and writes the document to `path` through a temporary
    // file in the same folder that is renamed over `path`, so a crash or a full
    // disk leaves the previous file whole. True when the new file is in place;
    // false (nothing changed on disk) without a document or on any write error.
    bool Save(const std::string& path);

    bool HasDocument() const { return m_root != nullptr; }
    // The number of entries; 0 without a document.
    int GetCount() const;
    // The catalogue path of the last Load, and the image folder it lies in. A
    // picture the slideshow cannot decode is deleted with
    // GetFolder().DeletePicture(path), which refuses anything not its own.
    const std::string& GetPath() const { return m_path; }
    const CImageFolder& GetFolder() const { return m_folder; }

    // Appends an entry for a picture just written to `picturePath` (the caller has
    // flushed it): l = address, ft = the offered element's ft (0 without one),
    // d = txt of the nearest ancestor of `offered` that has one (empty if none),
    // f = the file's current size (0 when it cannot be read), n = picturePath.
    // False, and nothing added, without a document.
    bool AddEntry(const std::string& address, const std::string& picturePath,
                  const util::xml::XML2_Element& offered);
    // True when some entry's l equals `address` byte for byte. Entries without l
    // are skipped (they name no address), so they cannot hide later entries.
    bool HasAddress(const std::string& address) const;
    // The l of every entry that has one: the addresses the catalogue knows, for
    // callers that test many addresses at once.
    std::vector<std::string> GetAddresses() const;
    // True when some entry's n equals `path` byte for byte; entries without n are
    // skipped.
    bool HasFile(const std::string& path) const;
    // d of entry i. Throws XML2_Exception (element: the entry's path) when the entry
    // has no d, std::invalid_argument when i is out of range.
    std::string GetDescription(int i) const;
    // n of entry i when it names a picture of the image folder (a regular file
    // directly inside it, not a link); otherwise the empty string, as if the file
    // were gone. Empty also without a document or without entries. Throws
    // std::invalid_argument when i is out of range, XML2_Exception (element: the
    // entry's path) when the entry has no n.
    std::string GetExistingFile(int i) const;
    // Removes entry i and deletes its picture file, unless the file lies outside
    // the image folder or another entry still names it (a duplicate), in which
    // case the file stays. An entry without n is left alone and the result is
    // false; otherwise true. A file that cannot be deleted stays, silently.
    bool RemoveEntry(int i);
    // Removes every entry whose picture GetExistingFile does not find, and every
    // entry without n. Deletes nothing.
    void DropMissingFiles();
    // Deletes every *.jpg file (any case) of the image folder that no entry names.
    // Does nothing without a document: a catalogue that could not be read says
    // nothing about which pictures are ours; and nothing in a folder that is not
    // the program's own (CImageFolder::IsOwnFolder), so the user's photographs stay.
    void RemoveStrayFiles();
    // Orders the entries by ft ascending (missing or unreadable counts as 0) in the
    // exact order of the catalogue's exchange sort (see ExchangeSort.h).
    void SortByTime();
    // DropMissingFiles, SortByTime, then the limit chosen in the settings
    // (DatabaseLimit.h) on the entries oldest first, each removal by RemoveEntry.
    // The sort comes first because a file stored in another order (by hand, by
    // another program) would otherwise lose its newest entries:
    //   age of N days: from index 10 on, every entry IsOlder than N days goes (an
    //     entry without ft is never older); the first ten always stay;
    //   size of M bytes: f is summed from the newest entry backwards (an entry
    //     without f counts as -1); the entry at which the sum reaches M and all
    //     older ones go;
    //   count of N: all but the N newest go.
    // Then Save to the catalogue path of the last Load, changed or not. True when
    // the limit removed at least one entry (dropped vanished ones do not count).
    bool Prune();
    // The entries, by index in catalogue order, that `limit` removes from the
    // catalogue as it stands (the rules of Prune above). Removes nothing.
    std::vector<int> EntriesOverLimit(const DatabaseLimit& limit) const;

    // Each of these works on a fresh instance loaded from the program's catalogue
    // path (app::AppContext::GetCatalogueFilePath()), holding the image folder's
    // catalogue lock (CFolderLock) from the load to the last change. A failing
    // Load shows its message, requests the quit with exit code -1 and goes on
    // with what it has.

    // Nothing when the database is not restricted (false); otherwise Load, Prune.
    static bool LoadAndPrune();
    // Load, Prune, then the n of a random entry (util::Random), or "" when there
    // are no entries or that entry names no picture of the image folder. The file
    // may still vanish before the caller opens it.
    static std::string PickRandomFile();
    // Load, Prune, RemoveStrayFiles, then RemoveEntry(0) until no entry is left, so
    // every picture is deleted. The catalogue file is not written again: it keeps
    // the entries Prune saved and the next DropMissingFiles clears them. The caller
    // reloads any other instance it holds (the slideshow's) afterwards.
    static void DeleteAll();
    // The pictures (n of each entry) that pruning with `limit` would delete now;
    // with DatabaseLimit::FromSettings(), what the next LoadAndPrune deletes. Loads
    // a fresh instance and changes nothing on disk. A catalogue that cannot be
    // loaded gives nothing.
    static std::vector<std::string> ForecastPruning(const DatabaseLimit& limit);

    // The process-wide recovery mark: set while a load recovers from a malformed
    // catalogue.
    static bool IsRecovering();

private:
    // What Prune does before it applies a limit: DropMissingFiles, SortByTime.
    void PrepareForLimit();
    // Entry i; throws std::invalid_argument when i is out of range.
    util::xml::XML2_Element* Entry(int i) const;
    bool RecoverFromMalformed(const std::string& path);
    // Deletes the picture of entry i as RemoveEntry does and counts the entry out
    // of FileNameUses; the entry itself stays. False when the entry has no n.
    bool ReleasePicture(int i);
    // RemoveEntry for every index of `indexes` (positions before any removal), in
    // one pass over the tree. True when at least one entry was removed.
    bool RemoveEntries(const std::vector<int>& indexes);
    // Keeps only the entries marked in `keep`, in their order. Removing one child
    // moves all after it, so many removals rebuild the tree in one pass instead.
    void KeepOnly(const std::vector<bool>& keep);
    // Replaces the root by one with copies of the entries at `order`, in that order.
    void Rebuild(const std::vector<std::size_t>& order);
    // How many entries name a file of each name (the part of n after the last
    // "/"). Two entries whose n both lie in the image folder name the same file
    // exactly when their file names are equal. Built on first use.
    std::unordered_map<std::string, int>& FileNameUses();
    std::vector<int> OlderThan(long long days) const;
    std::vector<int> BeyondSize(long long bytes) const;
    std::vector<int> BeyondCount(long long pictures) const;

    std::unique_ptr<util::xml::XML2_Element> m_root;
    std::string m_path;
    CImageFolder m_folder;
    std::optional<std::unordered_map<std::string, int>> m_fileNameUses;
};

}
