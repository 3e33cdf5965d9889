/*
 * Runs one picture update on the fetch worker's completion handler: Start fetches the list,
 * OnFetchComplete hands the list to ProcessList and each arrived picture to OnPictureArrived, and
 * FetchNext chains the downloads one at a time. m_lock is held by Start and by every handler, so
 * each step sees m_phase, m_new and m_cursor unchanged by another thread. m_outcomeMutex guards
 * only m_busy, m_outcome, m_storedPictures and m_updateLock, which the owner reads from its own
 * thread. LoadCatalogue must run before Start, because Start uses m_folder and m_report. Every run
 * ends through EndRun, which releases the folder's update lock and wakes WaitUntilDone.
 */
#include "online/CPictureUpdateLogic.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "database/CFolderLock.h"
#include "database/CImageDatabase.h"
#include "database/CImageFolder.h"
#include "database/OfferedListLimit.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "online/CHttpFetcher.h"
#include "online/OfferedList.h"
#include "online/PictureNames.h"
#include "online/ServerAddresses.h"
#include "util/Conversions.h"
#include "util/FormatText.h"
#include "util/TimeStamp.h"
#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"

namespace online {

namespace {

using app::CSettingsStore;
using database::CFolderLock;
namespace Settings = app::Settings;
using util::xml::XML2_Element;

// Body limits set on the fetcher before each fetch: 8 << 20 = 8,388,608 bytes for the list and 64
// MiB for a picture.
constexpr std::size_t kListLimit = std::size_t{8} << 20;
constexpr std::size_t kPictureLimit = std::size_t{64} << 20;
// Delays in milliseconds passed to the report's CloseAfter.
constexpr int kCloseAfterSuccessMs = 4000;
constexpr int kCloseAfterErrorMs = 10000;
constexpr int kCloseAfterLateResultMs = 50;

// The text of a result: up to its first zero byte.
std::string TextOf(const std::vector<char>& bytes)
{
    // A failure message has no zero byte, so find returns end() and the whole message is kept. A
    // body "abc\0" gives "abc".
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

// An address as a status line shows it: hostile lists offer megabytes of it.
std::string ShownAddress(const std::string& address)
{
    // Keeps 120 characters plus "...", so a shown address has at most 123 characters.
    constexpr std::size_t kShown = 120;
    return address.size() <= kShown ? address : address.substr(0, kShown) + "...";
}

}

CPictureUpdateLogic::CPictureUpdateLogic()
    : m_fetcher(std::make_unique<CHttpFetcher>(AgentString()))
    , m_catalogue(std::make_unique<database::CImageDatabase>())
    , m_listUrl(PictureListUrl())
{
    // The list account; FetchNext switches to the picture account, so Start sets this one again
    // for every run.
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strUser),
                              CSettingsStore::ReadString(Settings::strPassword));
    app::RegisterUpdateTexts(app::CTranslator::Global());
}

CHttpFetcher::Callback CPictureUpdateLogic::Completion()
{
    // The fetcher pointer is captured when the callback is made, so OnFetchComplete can drop
    // completions of a fetcher that ReplaceCancelledFetcher has since replaced.
    return [this, fetcher = m_fetcher.get()](const std::string& url, int failed) {
        OnFetchComplete(fetcher, url, failed);
    };
}

CPictureUpdateLogic::~CPictureUpdateLogic()
{
    // Cancelling first stops new callbacks; only a handler already running can still touch this
    // object, and taking m_lock waits for it.
    m_fetcher->RequestCancel();
    {
        std::lock_guard lock(m_lock); // waits for a running completion handler
        m_closing = true;
    }
    m_fetcher.reset(); // joins the workers; their handlers see the closing flag
    // The update lock is released last, under the same mutex that Start and EndRun use for it.
    std::lock_guard lock(m_outcomeMutex);
    m_updateLock.reset();
}

std::string CPictureUpdateLogic::Tr(const char* english) const
{
    return app::CTranslator::Global().Translate(english);
}

bool CPictureUpdateLogic::LoadCatalogue(IUpdateReport& report)
{
    m_report = &report;
    // m_folder is used by every later lock and folder call, so Start must come after this.
    m_folder = app::AppContext::GetDatabaseFolderPath();
    CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
    if (!m_catalogue->Load(app::AppContext::GetCatalogueFilePath())) {
        app::AppContext::ShowMessage(Tr("Cannot load database"), app::MessageIcon::Stop);
        app::AppContext::RequestQuit(-1);
        return false;
    }
    // Records the loaded file's mark, so ReloadCatalogueIfChanged reloads only after another
    // writer changes the file.
    m_catalogueMark = CurrentCatalogueMark();
    return true;
}

bool CPictureUpdateLogic::IsUpdateDue(double localNow)
{
    if (CSettingsStore::ReadFlag(Settings::bCheckAutoConnect2NetPictures))
        return false;
    // A missing or unreadable stamp counts as the epoch, which makes the update due.
    const double last = util::ParseTimeStamp(CSettingsStore::ReadString(Settings::PictureLastUpdate))
                            .value_or(util::TimeStampEpoch());
    // Whole days only: 259,200 s is 3 days, but 250,000 s truncates to 2, which is not due with an
    // interval of 3. A stamp 0.5 days ahead truncates to 0.
    const double days = std::trunc((localNow - last) / 86400.0);
    // Counted as an unsigned number: a stamp a whole day or more ahead is due.
    return days < 0 || days >= CSettingsStore::ReadInt(Settings::iUpdateIntervalPictures);
}

bool CPictureUpdateLogic::IsUpdateDue()
{
    return IsUpdateDue(util::LocalNowExact());
}

bool CPictureUpdateLogic::IsBusy() const
{
    {
        std::lock_guard lock(m_outcomeMutex);
        // Only after a skipped run with no own run busy does the folder's state decide. A run that
        // is idle, running, finished, failed or cancelled answers with m_busy.
        if (m_busy || m_outcome != Outcome::Skipped)
            return m_busy;
    }
    // The update of another process stores pictures in this folder: the owner
    // keeps taking them in as long as that update runs.
    const CFolderLock probe(m_folder, CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    return probe.IsTakenElsewhere();
}

CPictureUpdateLogic::Outcome CPictureUpdateLogic::GetOutcome() const
{
    std::lock_guard lock(m_outcomeMutex);
    return m_outcome;
}

int CPictureUpdateLogic::StoredCount() const
{
    std::lock_guard lock(m_outcomeMutex);
    return m_storedPictures;
}

CPictureUpdateLogic::Outcome CPictureUpdateLogic::WaitUntilDone()
{
    std::unique_lock lock(m_outcomeMutex);
    // The predicate also covers spurious wake-ups. When Start was never called, Idle returns at
    // once.
    m_outcomeChanged.wait(lock, [&] { return m_outcome != Outcome::Running; });
    return m_outcome;
}

void CPictureUpdateLogic::ReplaceCancelledFetcher()
{
    if (!m_fetcher->IsCancelled())
        return;
    // A cancelled fetcher starts nothing ever again. Its last handler may still
    // wait for the lock: it finds that its fetcher is no longer ours and returns,
    // and the old fetcher's destructor waits for it outside the lock.
    std::unique_ptr<CHttpFetcher> old;
    {
        std::lock_guard lock(m_lock);
        // The new fetcher gets its credentials and body limit in Start right after this.
        old = std::exchange(m_fetcher, std::make_unique<CHttpFetcher>(AgentString()));
    }
}

void CPictureUpdateLogic::Start()
{
    // Called before m_lock is taken, because it takes m_lock itself and std::mutex is not
    // recursive.
    ReplaceCancelledFetcher();
    // Held for the whole of Start, so a list completion that arrives early waits until m_phase and
    // the counters are set.
    std::lock_guard lock(m_lock);
    {
        std::lock_guard outcome(m_outcomeMutex);
        m_busy = true;
        m_outcome = Outcome::Running;
        m_storedPictures = 0;
        m_updateLock.reset(); // a cancelled run's, which would make this one skip
        m_updateLock = std::make_unique<CFolderLock>(m_folder, CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    }
    // Makes the list completion go to ProcessList.
    m_phase = Phase::List;
    m_failedPictures = 0;
    // EndRun releases the lock that was not obtained; IsBusy then probes the folder while the
    // other update runs.
    if (m_updateLock->IsTakenElsewhere()) {
        {
            std::lock_guard outcome(m_outcomeMutex);
            m_busy = false;
        }
        m_report->SetStatus(Tr("Another image update is running; this one is skipped"));
        m_report->CloseAfter(kCloseAfterSuccessMs);
        EndRun(Outcome::Skipped);
        return;
    }
    // Reached only when no other update holds the folder's update lock.
    database::CImageFolder(m_folder).RemoveTemporaryFiles();
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strUser),
                              CSettingsStore::ReadString(Settings::strPassword));
    m_fetcher->SetBodyLimit(kListLimit);
    // A failed start ends the run at once with the fetcher's own message.
    if (!m_fetcher->StartFetch(m_listUrl, Completion()))
        Fail(m_fetcher->GetLastError());
}

void CPictureUpdateLogic::RequestCancel()
{
    m_fetcher->RequestCancel();
    std::lock_guard lock(m_outcomeMutex);
    // Only a running run becomes Cancelled; a run that has already ended keeps its outcome.
    if (m_outcome == Outcome::Running) {
        m_outcome = Outcome::Cancelled;
        m_outcomeChanged.notify_all();
    }
}

void CPictureUpdateLogic::OnFetchComplete(const CHttpFetcher* fetcher, const std::string& url, int failed)
{
    std::lock_guard lock(m_lock);
    // Drops completions during destruction, from a replaced fetcher or after a cancel. No outcome
    // is set here.
    if (m_closing || fetcher != m_fetcher.get() || fetcher->IsCancelled())
        return;
    // The report is closing: the result is dropped and the report closes almost at once.
    if (m_report->IsTerminating()) {
        m_report->CloseAfter(kCloseAfterLateResultMs);
        return;
    }
    if (m_phase == Phase::List) {
        std::vector<char> bytes;
        // Moves the body out, so the fetcher keeps no copy of the list.
        m_fetcher->TakeResult(url, bytes);
        const std::string text = TextOf(bytes);
        if (failed) {
            Fail(text);
            return;
        }
        // Idle before processing, so a second completion for this phase is dropped.
        m_phase = Phase::Idle;
        ProcessList(text);
        return;
    }
    if (m_phase == Phase::Picture) {
        // FetchNext may set Picture again while the arrived picture is handled.
        m_phase = Phase::Idle;
        OnPictureArrived(url, failed != 0);
    }
}

void CPictureUpdateLogic::ProcessList(const std::string& text)
{
    m_report->SetStatus(Tr("Processing INI-File"));
    try {
        util::xml::XML2_Reader reader;
        m_list = reader.parse(text.data(), text.size());
    } catch (const util::xml::XML2_Exception&) {
        Fail(Tr("Cannot parse INI-file !"));
        return;
    }
    // Text that parses as XML but is not a picture list fails the same way as text that does not
    // parse.
    if (!IsPictureList(*m_list)) {
        Fail(Tr("Cannot parse INI-file !"));
        return;
    }
    if (m_closing)
        return;

    std::vector<const XML2_Element*> offered = OfferedElements(*m_list);
    // Newest first; stable, so equal times keep list order: times 5, 9, 9 become the two 9s in
    // their order, then 5.
    std::stable_sort(offered.begin(), offered.end(), [](const XML2_Element* a, const XML2_Element* b) {
        return PublicationTime(*a) > PublicationTime(*b);
    });
    // Trims to the newest the database allows, which is why the sort comes first.
    database::LimitOfferedList(offered);

    if (offered.empty()) {
        const std::string error = m_list->findAttribute("error").value_or("");
        // The server's own error attribute is shown as a plain status with the short delay; no
        // stamp is written.
        if (!error.empty()) {
            {
                std::lock_guard outcome(m_outcomeMutex);
                m_busy = false;
            }
            m_report->SetStatus(error);
            m_report->CloseAfter(kCloseAfterSuccessMs);
            EndRun(Outcome::Failed);
            return;
        }
        // An empty list with no error is a finished run, and Finish writes the stamp.
        Finish(Tr("Did not find any new images"));
        return;
    }

    std::vector<std::string> known;
    {
        // Reloads and reads the addresses under the catalogue lock, so pictures another process
        // catalogued count as known.
        CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
        ReloadCatalogueIfChanged();
        known = m_catalogue->GetAddresses();
    }
    // Sorted for the binary_search below.
    std::sort(known.begin(), known.end());
    const std::string base = PictureServerBase();
    m_new.clear();
    m_offeredNew = 0;
    std::unordered_set<std::string> accepted; // a list may offer one picture twice
    for (const XML2_Element* element : offered) {
        const std::string name = element->findAttribute("n").value_or("");
        // Entries without a name are skipped and not counted.
        if (name.empty())
            continue;
        const XML2_Element* parent = element->getParent();
        // The directory comes from the parent element; with no parent it is empty.
        const std::string dir = parent ? parent->findAttribute("dir").value_or("") : "";
        std::string address = PictureAddress(base, dir, name);
        if (address.size() > kMaxPictureAddressLength) {
            // Never named nor requested: the fetcher refuses it anyway.
            ++m_offeredNew;
            ++m_failedPictures;
            m_report->SetStatus(ShownAddress(address) + ": "
                                + util::FormatText(Tr("address longer than %d characters"),
                                                   {std::to_string(kMaxPictureAddressLength)}));
            continue;
        }
        // Known addresses and repeats are skipped without being counted in m_offeredNew.
        if (std::binary_search(known.begin(), known.end(), address) || !accepted.insert(address).second)
            continue;
        ++m_offeredNew;
        if (LocalPictureName(address).empty()) {
            // Never requested: there is nowhere safe to put it.
            ++m_failedPictures;
            m_report->SetStatus(address + ": " + Tr("no usable file name"));
            continue;
        }
        m_new.push_back({element, std::move(address)});
    }
    if (m_new.empty()) {
        // Everything offered was refused, so the end line counts those failures.
        EndRunWithPictures();
        return;
    }
    // The progress shows 0 of n until the first fetch starts.
    m_report->SetProgress(0, static_cast<int>(m_new.size()));
    m_cursor = 0;
    FetchNext();
}

bool CPictureUpdateLogic::FetchNext()
{
    const int count = static_cast<int>(m_new.size());
    // 1-based for the status line: cursor 0 of 5 entries shows "Loading image 1 of 5". Callers
    // check that m_cursor is in range.
    const int number = static_cast<int>(m_cursor) + 1;
    m_report->SetStatus(util::FormatText(Tr("Loading image %d of %d"), {std::to_string(number), std::to_string(count)}));
    m_report->SetProgress(number, count);
    // Set before the start; the completion waits for m_lock, which the caller holds.
    m_phase = Phase::Picture;
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strPictureUser),
                              CSettingsStore::ReadString(Settings::strPicturePassword));
    m_fetcher->SetBodyLimit(kPictureLimit);
    if (m_fetcher->StartFetch(m_new[m_cursor].address, Completion()))
        return true;
    // After a cancel the run ends silently, because RequestCancel already set the outcome.
    if (!m_fetcher->IsCancelled())
        Fail(m_fetcher->GetLastError());
    return false;
}

void CPictureUpdateLogic::OnPictureArrived(const std::string& url, bool failed)
{
    // A completion for any address other than the current one is ignored.
    if (m_cursor >= m_new.size() || m_new[m_cursor].address != url)
        return;
    // Copied before m_cursor moves on.
    const Offered current = m_new[m_cursor];
    std::vector<char> body;
    m_fetcher->TakeResult(url, body);

    // The next transfer runs while this picture is checked and stored.
    ++m_cursor;
    // With 3 entries, the arrival at cursor 2 makes m_cursor 3: nothing starts and neither flag is
    // set, so the run ends below after storing.
    bool runGoesOn = m_cursor < m_new.size() && FetchNext();
    // Set when a next picture existed but FetchNext failed; Fail has then already ended the run.
    const bool runEnded = m_cursor < m_new.size() && !runGoesOn;

    std::string error;
    if (failed)
        error = std::string(body.begin(), body.end());
    else if (StorePicture(current, body, error))
        error.clear();
    // Releases up to 64 MiB before reporting.
    body = {};
    // The check includes failed, so a failure with an empty message is still counted.
    if (!error.empty() || failed) {
        ++m_failedPictures;
        const std::string name = LocalPictureName(current.address);
        m_report->SetStatus((name.empty() ? ShownAddress(current.address) : name) + ": " + error);
    }
    if (!runGoesOn && !runEnded)
        EndRunWithPictures();
}

bool CPictureUpdateLogic::StorePicture(const Offered& picture, std::vector<char>& body, std::string& error)
{
    // The body carries the fetcher's zero byte at its end; the file does not.
    const std::size_t size = body.empty() ? 0 : body.size() - 1;
    try {
        // The whole body must decode; CheckPicture throws PLTextException otherwise.
        PLAnyPicDecoder::CheckPicture(reinterpret_cast<const uint8_t*>(body.data()), size);
    } catch (const PLTextException& e) {
        error = Tr("not an image the program can read") + std::string(" (") + e.what() + ")";
        return false;
    }
    std::string fileError;
    // An empty path means the write failed, with the reason in fileError.
    const std::string temporary = database::CImageFolder(m_folder).WriteTemporaryFile(body.data(), size, fileError);
    // Freed before the catalogue step, which may wait for the catalogue lock.
    body = {};
    if (temporary.empty()) {
        error = Tr("cannot be written") + " (" + fileError + ")";
        return false;
    }
    return CataloguePicture(picture, temporary, error);
}

bool CPictureUpdateLogic::CataloguePicture(const Offered& picture, const std::string& temporary, std::string& error)
{
    // The plain name, or, when a file has it (a picture of another address that
    // came out alike, the user's own file), the one with the address's hash.
    std::vector<std::string> names{LocalPictureName(picture.address)};
    const std::string hashed = HashedPictureName(picture.address);
    // When the two names are the same, only one candidate is offered.
    if (hashed != names.front())
        names.push_back(hashed);
    const database::CImageFolder folder(m_folder);
    const std::string cataloguePath = app::AppContext::GetCatalogueFilePath();
    // The lock is held across commit, reload, add and save, so no other writer's save lands
    // between them.
    CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
    std::string fileError;
    const std::string path = folder.CommitTemporaryFile(temporary, names, fileError);
    if (path.empty()) {
        error = Tr("cannot be written") + " (" + fileError + ")";
        return false;
    }
    // Reloads before adding, so saving does not drop entries another writer added.
    ReloadCatalogueIfChanged();
    if (!m_catalogue->AddEntry(picture.address, path, *picture.element) || !m_catalogue->Save(cataloguePath)) {
        if (m_catalogue->GetCount() > 0 && m_catalogue->HasFile(path))
            m_catalogue->RemoveEntry(m_catalogue->GetCount() - 1); // deletes the file again
        else
            folder.DeleteFile(path);
        // The default mark has size -1, which stat never reports, so the next
        // ReloadCatalogueIfChanged reloads from disk.
        m_catalogueMark = {};
        error = Tr("the database cannot be saved");
        return false;
    }
    // The mark of this object's own save, so the next add does not reload.
    m_catalogueMark = CurrentCatalogueMark();
    {
        std::lock_guard outcome(m_outcomeMutex);
        // Under the outcome mutex because StoredCount reads the count from the owner's thread.
        ++m_storedPictures;
    }
    m_report->PictureStored();
    return true;
}

CPictureUpdateLogic::FileMark CPictureUpdateLogic::CurrentCatalogueMark() const
{
    struct stat info{};
    if (::stat(app::AppContext::GetCatalogueFilePath().c_str(), &info) != 0)
        return {};
    // The modification time in nanoseconds: 10 s and 5 ns give 10,000,000,005.
    return {info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

void CPictureUpdateLogic::ReloadCatalogueIfChanged()
{
    // Another writer (the slideshow's reload, another program) may have changed
    // the file since this object last read or wrote it.
    const FileMark mark = CurrentCatalogueMark();
    // An unchanged file is still loaded when the catalogue holds no document.
    if (mark == m_catalogueMark && m_catalogue->HasDocument())
        return;
    m_catalogue->Load(app::AppContext::GetCatalogueFilePath());
    // The mark is taken after the load and describes the file as it was read.
    m_catalogueMark = CurrentCatalogueMark();
}

void CPictureUpdateLogic::EndRunWithPictures()
{
    if (m_failedPictures == 0) {
        Finish(Tr("Download successfully finished"));
        return;
    }
    // With 3 new pictures offered and 2 failed, this reads "2 of 3 images could not be loaded".
    Fail(util::FormatText(Tr("%d of %d images could not be loaded"),
                          {std::to_string(m_failedPictures), std::to_string(m_offeredNew)}));
}

void CPictureUpdateLogic::Finish(const std::string& text)
{
    {
        std::lock_guard outcome(m_outcomeMutex);
        m_busy = false;
    }
    // The stamp makes IsUpdateDue false until the interval has passed again.
    CSettingsStore::Write(Settings::PictureLastUpdate, util::FormatTimeStamp(util::LocalNowExact()));
    m_report->SetStatus(text);
    m_report->CloseAfter(kCloseAfterSuccessMs);
    EndRun(Outcome::Finished);
}

void CPictureUpdateLogic::Fail(const std::string& text)
{
    // Busy stays set and no stamp is written: the next run tries again.
    m_report->ShowError(text);
    // Closes after the longer error delay.
    m_report->CloseAfter(kCloseAfterErrorMs);
    EndRun(Outcome::Failed);
}

void CPictureUpdateLogic::EndRun(Outcome outcome)
{
    std::lock_guard lock(m_outcomeMutex);
    // Released in every case, including after a cancel, so the folder is free for the next run.
    m_updateLock.reset();
    // Keeps a Cancelled outcome set earlier; the first ending wins.
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_outcomeChanged.notify_all();
}

}
