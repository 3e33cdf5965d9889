/*
 * Keeps the image catalogue as an XML tree in memory and carries its changes to the image folder.
 * Load fills m_root from the file, recovering once from a malformed one. Removals go through
 * ReleasePicture, which counts file names in the lazily built FileNameUses so a file shared by
 * duplicate entries is deleted only with its last entry, and then through KeepOnly, which drops
 * children one by one or rebuilds the tree. Prune chains DropMissingFiles, SortByTime, the
 * configured limit and Save. The static helpers each load a fresh instance under the folder's
 * catalogue lock.
 */
#include "database/CImageDatabase.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CFolderLock.h"
#include "database/DatabaseLimit.h"
#include "database/EntryAttributes.h"
#include "database/ExchangeSort.h"
#include "database/PictureAge.h"
#include "database/SizeSum.h"
#include "util/AtomicFile.h"
#include "util/Exception.h"
#include "util/Folders.h"
#include "util/Random.h"
#include "util/XML2_Exception.h"
#include "util/XML2_FileWriter.h"
#include "util/XML2_Reader.h"

namespace database {

using util::xml::XML2_Element;

namespace {

constexpr const char* kRootName = "DATABASE";
constexpr const char* kEntryName = "ENTRY";
// Where a catalogue that cannot be parsed is kept, next to it.
constexpr const char* kSetAsideSuffix = ".bad";

// Set while a load recovers from a malformed catalogue; shared by all instances
// and threads.
std::atomic<bool> g_recovering {false};

// The name, text and attributes of `source`, without its children.
std::unique_ptr<XML2_Element> CopyWithoutChildren(const XML2_Element& source)
{
    auto copy = std::make_unique<XML2_Element>(source.getName());
    copy->setText(source.getText());
    for (const util::xml::XML2_Attribute& attribute : source.attributes())
        copy->setAttribute(attribute.getName(), attribute.getValue());
    return copy;
}

std::unique_ptr<XML2_Element> CloneElement(const XML2_Element& source)
{
    std::unique_ptr<XML2_Element> copy = CopyWithoutChildren(source);
    // The reader bounds the depth of every tree, so recursion stays shallow.
    for (int c = 0; c < source.getChildCount(); ++c)
        copy->addChild(CloneElement(*source.getChild(c)));
    return copy;
}

// The permissions a replaced catalogue keeps; a new one is readable by all, as a
// file created the ordinary way would be under the usual umask.
mode_t CatalogueMode(const std::string& path)
{
    struct stat info {};
    // Only the permission bits are kept; the mask drops the file type. When stat fails, as for a
    // catalogue not written yet, 0644 is used.
    if (stat(path.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0644;
}

// True when the `attribute` of an entry below `root` is `value`.
bool AnyEntryHas(const XML2_Element* root, const char* attribute, const std::string& value)
{
    if (!root)
        return false;
    for (int i = 0; i < root->getChildCount(); ++i) {
        const std::optional<std::string> found = root->getChild(i)->findAttribute(attribute);
        if (found && *found == value)
            return true;
    }
    return false;
}

// 0, 1, ..., count - 1.
std::vector<int> FirstIndexes(int count)
{
    // A negative count gives an empty list instead of a huge one after the cast; FirstIndexes(3)
    // gives 0, 1, 2.
    std::vector<int> indexes(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}

void ReportLoadFailure(const char* message)
{
    // The quit is only requested. After a failed load the instance holds no document, so the
    // caller's following steps find no entries and change nothing.
    app::AppContext::ShowMessage(message, app::MessageIcon::None);
    app::AppContext::RequestQuit(-1);
}

}

CImageDatabase::CImageDatabase() = default;
CImageDatabase::~CImageDatabase() = default;

bool CImageDatabase::IsRecovering()
{
    return g_recovering;
}

bool CImageDatabase::Load(const std::string& path)
{
    // The file-name counts belong to the old document, so they go with it and are rebuilt from the
    // new one on first use.
    m_root.reset();
    m_fileNameUses.reset();
    m_path = path;
    // Every file this instance later checks or deletes is judged against the folder of this path.
    m_folder = CImageFolder(CImageFolder::FolderOf(path));

    if (!util::PathIsTaken(path)) {
        m_root = std::make_unique<XML2_Element>(kRootName);
        g_recovering = false;
        return true;
    }
    try {
        // m_root was reset above and is assigned only when parsing succeeds, so either exception
        // leaves it null.
        m_root = util::xml::XML2_Reader().parseFile(path);
    } catch (const util::XML2_Exception&) {
        return RecoverFromMalformed(path);
    } catch (const util::IOException&) {
        // Unreadable for now (no permission, a folder of that name, a read
        // error): hold no document, so that nothing is written over the file and
        // no picture is taken for a stray one.
    }
    g_recovering = false;
    return true;
}

bool CImageDatabase::RecoverFromMalformed(const std::string& path)
{
    // The mark is process-wide, so a malformed file met while any instance or thread is already
    // recovering fails here instead of recursing.
    if (g_recovering)
        return false;
    g_recovering = true;
    // The damaged file is kept aside rather than deleted, so whatever it still
    // holds can be looked at; it is no picture, so no clean-up ever removes it.
    const bool setAside = std::rename(path.c_str(), (path + kSetAsideSuffix).c_str()) == 0
                          || m_folder.DeleteFile(path);
    // setAside is true when the file was renamed to the .bad name or else deleted. When both fail,
    // the reload below meets the same malformed file, fails with the mark set, and leaves no
    // document.
    if (!setAside)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // With the mark set this cannot recurse further: a file that is still
    // malformed leaves the catalogue without a document.
    Load(path);
    // Cleared here as well, because a reload that failed returned before clearing it.
    g_recovering = false;
    return true;
}

bool CImageDatabase::Save(const std::string& path)
{
    // Without a document nothing is written, so a catalogue that could not be read is never
    // replaced by an empty one.
    if (!m_root)
        return false;
    // The sort reorders the held document, so indexes taken before a Save may not match after it.
    SortByTime();

    std::string error;
    try {
        // ReplaceFile hands the lambda a temporary path to write into; the mode carries over the
        // old catalogue's permissions.
        return util::ReplaceFile(path, CatalogueMode(path),
                                 [this](const std::string& temporary) {
                                     util::xml::XML2_FileWriter writer(temporary);
                                     writer.writeDocument(*m_root);
                                 },
                                 error);
    } catch (const util::IOException&) {
        return false;
    }
}

int CImageDatabase::GetCount() const
{
    return m_root ? m_root->getChildCount() : 0;
}

XML2_Element* CImageDatabase::Entry(int i) const
{
    XML2_Element* entry = (m_root && i >= 0 && i < m_root->getChildCount()) ? m_root->getChild(i) : nullptr;
    if (!entry)
        throw std::invalid_argument("catalogue entry index out of range: " + std::to_string(i));
    return entry;
}

bool CImageDatabase::AddEntry(const std::string& address, const std::string& picturePath,
                              const XML2_Element& offered)
{
    if (!m_root)
        return false;
    auto entry = std::make_unique<XML2_Element>(kEntryName);
    entry->setAttribute(kAddress, address);
    entry->setAttribute(kPublished, ReadNumber(offered, kPublished, 0));
    std::string description;
    // The walk starts at the parent, so a txt on `offered` itself is not used; the nearest
    // ancestor that has one wins.
    for (const XML2_Element* above = offered.getParent(); above; above = above->getParent()) {
        if (const std::optional<std::string> text = above->findAttribute("txt")) {
            description = *text;
            break;
        }
    }
    entry->setAttribute(kDescription, description);
    struct stat info {};
    // A file that cannot be stat'ed is recorded as 0 bytes and so adds nothing to the size limit's
    // sum.
    const long size = stat(picturePath.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
    entry->setAttribute(kFileSize, size);
    entry->setAttribute(kFilePath, picturePath);
    m_root->addChild(std::move(entry));
    // The counts are raised only when already built; otherwise the first FileNameUses call counts
    // this entry from the tree with the rest.
    if (m_fileNameUses)
        ++(*m_fileNameUses)[CImageFolder::FileNameOf(picturePath)];
    return true;
}

bool CImageDatabase::HasAddress(const std::string& address) const
{
    return AnyEntryHas(m_root.get(), kAddress, address);
}

std::vector<std::string> CImageDatabase::GetAddresses() const
{
    std::vector<std::string> addresses;
    for (int i = 0; i < GetCount(); ++i) {
        if (std::optional<std::string> value = m_root->getChild(i)->findAttribute(kAddress))
            addresses.push_back(std::move(*value));
    }
    return addresses;
}

bool CImageDatabase::HasFile(const std::string& path) const
{
    return AnyEntryHas(m_root.get(), kFilePath, path);
}

std::string CImageDatabase::GetDescription(int i) const
{
    const XML2_Element* entry = Entry(i);
    try {
        return entry->getAttribute(kDescription);
    } catch (util::XML2_Exception& error) {
        // The entry's location is added to the exception, which is rethrown with its type
        // unchanged.
        error.setElement(entry->getPath());
        throw;
    }
}

std::string CImageDatabase::GetExistingFile(int i) const
{
    if (GetCount() == 0)
        return {};
    const XML2_Element* entry = Entry(i);
    try {
        const std::string& path = entry->getAttribute(kFilePath);
        // Any path HoldsPicture does not accept as a picture of the folder reads as a missing
        // file.
        return m_folder.HoldsPicture(path) ? path : std::string();
    } catch (util::XML2_Exception& error) {
        error.setElement(entry->getPath());
        throw;
    }
}

std::unordered_map<std::string, int>& CImageDatabase::FileNameUses()
{
    if (!m_fileNameUses) {
        m_fileNameUses.emplace();
        for (int i = 0; i < GetCount(); ++i) {
            if (const std::optional<std::string> path = m_root->getChild(i)->findAttribute(kFilePath))
                ++(*m_fileNameUses)[CImageFolder::FileNameOf(*path)];
        }
    }
    return *m_fileNameUses;
}

bool CImageDatabase::ReleasePicture(int i)
{
    const std::optional<std::string> path = Entry(i)->findAttribute(kFilePath);
    if (!path)
        return false;
    // A duplicate entry still needs the file. A path outside the image folder is
    // refused by the folder itself.
    std::unordered_map<std::string, int>& uses = FileNameUses();
    const auto use = uses.find(CImageFolder::FileNameOf(*path));
    // With two entries naming a.jpg the count is 2: releasing the first lowers it to 1 and keeps
    // the file; releasing the second erases the name and deletes the file.
    if (use != uses.end() && use->second > 1) {
        --use->second;
        return true;
    }
    if (use != uses.end())
        uses.erase(use);
    m_folder.DeletePicture(*path);
    return true;
}

bool CImageDatabase::RemoveEntry(int i)
{
    // The count was lowered before the child goes, so FileNameUses stays in step with the tree.
    if (!ReleasePicture(i))
        return false;
    m_root->removeChild(i);
    return true;
}

bool CImageDatabase::RemoveEntries(const std::vector<int>& indexes)
{
    // All files are released before any child is removed, so every index in `indexes` still means
    // the position it had when passed in.
    std::vector<bool> keep(static_cast<std::size_t>(GetCount()), true);
    bool removed = false;
    for (const int i : indexes) {
        if (ReleasePicture(i)) {
            keep[static_cast<std::size_t>(i)] = false;
            removed = true;
        }
    }
    KeepOnly(keep);
    return removed;
}

void CImageDatabase::KeepOnly(const std::vector<bool>& keep)
{
    // Up to 16 removals are done in place; above that, one rebuild avoids shifting the later
    // children again for each removal.
    constexpr std::size_t kFewRemovals = 16;
    const auto dropped = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), false));
    if (dropped == 0)
        return;
    if (dropped <= kFewRemovals) {
        // Going from the last index down keeps the indexes still to be removed valid: removing
        // child 5 never moves child 2.
        for (std::size_t i = keep.size(); i-- > 0;) {
            if (!keep[i])
                m_root->removeChild(static_cast<int>(i));
        }
        return;
    }
    std::vector<std::size_t> kept;
    kept.reserve(keep.size() - dropped);
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i])
            kept.push_back(i);
    }
    Rebuild(kept);
}

void CImageDatabase::Rebuild(const std::vector<std::size_t>& order)
{
    // The tree offers no way to move a child, so the root is rebuilt with copies.
    std::unique_ptr<XML2_Element> rebuilt = CopyWithoutChildren(*m_root);
    // order[k] is the original index of the entry that ends up at position k; the old root is
    // replaced only once every copy is made.
    for (const std::size_t original : order)
        rebuilt->addChild(CloneElement(*m_root->getChild(static_cast<int>(original))));
    m_root = std::move(rebuilt);
}

void CImageDatabase::DropMissingFiles()
{
    std::vector<bool> keep(static_cast<std::size_t>(GetCount()), true);
    bool dropping = false;
    for (int i = 0; i < GetCount(); ++i) {
        const std::optional<std::string> path = m_root->getChild(i)->findAttribute(kFilePath);
        // An entry without n names no picture, so it is dropped like one whose file is gone.
        if (!path || !m_folder.HoldsPicture(*path)) {
            keep[static_cast<std::size_t>(i)] = false;
            dropping = true;
        }
    }
    if (!dropping)
        return;
    KeepOnly(keep);
    // Children were removed without ReleasePicture, so the file-name counts no longer match and
    // are rebuilt on next use.
    m_fileNameUses.reset();
}

void CImageDatabase::RemoveStrayFiles()
{
    if (!m_root || !m_folder.IsOwnFolder())
        return;
    // Compared by file name among the pictures the folder holds, so an entry that
    // spells the folder differently (through a link, with "./") still keeps its file.
    std::unordered_set<std::string> named;
    for (int i = 0; i < GetCount(); ++i) {
        const std::optional<std::string> path = m_root->getChild(i)->findAttribute(kFilePath);
        if (path && m_folder.HoldsPicture(*path))
            named.insert(CImageFolder::FileNameOf(*path));
    }
    for (const std::string& file : m_folder.ListJpegFiles()) {
        if (!named.count(CImageFolder::FileNameOf(file)))
            m_folder.DeletePicture(file);
    }
}

void CImageDatabase::SortByTime()
{
    const int count = GetCount();
    if (count < 2)
        return;
    std::vector<long> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[static_cast<std::size_t>(i)] = ReadNumber(*m_root->getChild(i), kPublished, 0);
    const std::vector<std::size_t> order = ExchangeSortOrder(keys);
    bool unchanged = true;
    // When the new order is the identity the tree is left as it is, sparing a rebuild on each Save
    // of an already sorted catalogue.
    for (std::size_t k = 0; k < order.size() && unchanged; ++k)
        unchanged = order[k] == k;
    if (unchanged)
        return;
    Rebuild(order);
}

std::vector<int> CImageDatabase::OlderThan(long long days) const
{
    // The ten oldest entries stay whatever their age.
    constexpr int kAlwaysKept = 10;
    const long long now = LocalNowSeconds();
    std::vector<int> old;
    // Starting at index 10 relies on the entries being sorted oldest first, as PrepareForLimit
    // leaves them.
    for (int i = kAlwaysKept; i < GetCount(); ++i) {
        if (IsOlder(*m_root->getChild(i), days, now))
            old.push_back(i);
    }
    return old;
}

std::vector<int> CImageDatabase::BeyondSize(long long bytes) const
{
    SizeSum sum;
    // With f of 5, 5, 5 from oldest to newest and a limit of 8: index 2 gives 5, index 1 gives 10,
    // which reaches 8, so indexes 0 and 1 go and only the newest stays.
    for (int i = GetCount() - 1; i >= 0; --i) {
        sum.Add(ReadNumber(*m_root->getChild(i), kFileSize, -1));
        if (sum.Reaches(bytes))
            return FirstIndexes(i + 1);
    }
    return {};
}

std::vector<int> CImageDatabase::BeyondCount(long long pictures) const
{
    const long long count = GetCount();
    // A negative limit, or a catalogue within it, removes nothing; with 12 entries and a limit of
    // 10 the two oldest, indexes 0 and 1, go.
    if (pictures < 0 || count <= pictures)
        return {};
    return FirstIndexes(static_cast<int>(count - pictures));
}

std::vector<int> CImageDatabase::EntriesOverLimit(const DatabaseLimit& limit) const
{
    switch (limit.kind) {
    case DatabaseLimit::Kind::None:
        break;
    case DatabaseLimit::Kind::Age:
        return OlderThan(limit.value);
    case DatabaseLimit::Kind::Size:
        return BeyondSize(limit.value);
    case DatabaseLimit::Kind::Count:
        return BeyondCount(limit.value);
    }
    return {};
}

void CImageDatabase::PrepareForLimit()
{
    DropMissingFiles();
    SortByTime();
}

bool CImageDatabase::Prune()
{
    PrepareForLimit();
    const bool removed = RemoveEntries(EntriesOverLimit(DatabaseLimit::FromSettings()));
    // An instance never loaded from a path is not written; otherwise Save runs even when nothing
    // changed, writing the sorted order back.
    if (!m_path.empty())
        Save(m_path);
    return removed;
}

std::vector<std::string> CImageDatabase::ForecastPruning(const DatabaseLimit& limit)
{
    std::vector<std::string> files;
    if (limit.kind == DatabaseLimit::Kind::None)
        return files;
    CImageDatabase catalogue;
    if (!catalogue.Load(app::AppContext::GetCatalogueFilePath()))
        return files;
    // What Prune does before its limit, on this instance only.
    catalogue.PrepareForLimit();
    // The indexes come from the prepared instance, whose entries and order match what Prune would
    // act on; nothing is removed or saved.
    for (const int i : catalogue.EntriesOverLimit(limit)) {
        if (const std::optional<std::string> path = catalogue.Entry(i)->findAttribute(kFilePath))
            files.push_back(*path);
    }
    return files;
}

bool CImageDatabase::LoadAndPrune()
{
    if (!app::CSettingsStore::ReadFlag(app::Settings::bCheckDatabaseRestricted))
        return false;
    // The lock was constructed before `catalogue` and is destroyed after it, so the load, the
    // prune and its Save all happen while the lock is held.
    const CFolderLock lock(app::AppContext::GetDatabaseFolderPath(), CFolderLock::Kind::Catalogue,
                           CFolderLock::Wait::Block);
    CImageDatabase catalogue;
    if (!catalogue.Load(app::AppContext::GetCatalogueFilePath()))
        ReportLoadFailure("Can not load database.");
    return catalogue.Prune();
}

std::string CImageDatabase::PickRandomFile()
{
    const CFolderLock lock(app::AppContext::GetDatabaseFolderPath(), CFolderLock::Kind::Catalogue,
                           CFolderLock::Wait::Block);
    CImageDatabase catalogue;
    if (!catalogue.Load(app::AppContext::GetCatalogueFilePath()))
        ReportLoadFailure("Can not load database");
    catalogue.Prune();
    const int count = catalogue.GetCount();
    if (count == 0)
        return {};
    // count is at least 1 here, so the modulo never divides by zero.
    const int index = util::Random::Next() % count;
    const std::optional<std::string> path = catalogue.Entry(index)->findAttribute(kFilePath);
    if (!path || !catalogue.m_folder.HoldsPicture(*path))
        return {};
    return *path;
}

void CImageDatabase::DeleteAll()
{
    const CFolderLock lock(app::AppContext::GetDatabaseFolderPath(), CFolderLock::Kind::Catalogue,
                           CFolderLock::Wait::Block);
    CImageDatabase catalogue;
    if (!catalogue.Load(app::AppContext::GetCatalogueFilePath()))
        ReportLoadFailure("Can not load database");
    catalogue.Prune();
    catalogue.RemoveStrayFiles();
    // All entries go in one RemoveEntries pass, which deletes a file shared by several entries
    // only once; the catalogue is not saved afterwards.
    catalogue.RemoveEntries(FirstIndexes(catalogue.GetCount()));
}

}
