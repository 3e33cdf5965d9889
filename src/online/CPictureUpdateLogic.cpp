#include "online/CPictureUpdateLogic.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "database/CFolderLock.h"
#include "database/CImageDatabase.h"
#include "database/OfferedListLimit.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "online/CHttpFetcher.h"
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

constexpr std::size_t kListLimit = std::size_t{8} << 20;
constexpr std::size_t kPictureLimit = std::size_t{64} << 20;
constexpr int kCloseAfterSuccessMs = 4000;
constexpr int kCloseAfterErrorMs = 10000;
constexpr int kCloseAfterLateResultMs = 50;

long long PublicationTime(const XML2_Element& element)
{
    const std::optional<std::string> ft = element.findAttribute("ft");
    return ft ? util::ParseLong(*ft) : 0;
}

// Every JPG element at any depth below the root's ENTRY children, in document
// order. Iterative, so no depth of nesting costs stack.
std::vector<const XML2_Element*> OfferedElements(const XML2_Element& root)
{
    std::vector<const XML2_Element*> offered;
    std::vector<const XML2_Element*> stack;
    for (int i = 0; i < root.getChildCount(); ++i) {
        const XML2_Element* entry = root.getChild(i);
        if (entry->getName() != "ENTRY")
            continue;
        stack.assign(1, entry);
        while (!stack.empty()) {
            const XML2_Element* element = stack.back();
            stack.pop_back();
            if (element != entry && element->getName() == "JPG")
                offered.push_back(element);
            for (int c = element->getChildCount() - 1; c >= 0; --c)
                stack.push_back(element->getChild(c));
        }
    }
    return offered;
}

// The text of a result: up to its first zero byte.
std::string TextOf(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}

CPictureUpdateLogic::CPictureUpdateLogic()
    : m_fetcher(std::make_unique<CHttpFetcher>(AgentString()))
    , m_catalogue(std::make_unique<database::CImageDatabase>())
    , m_listUrl(PictureListUrl())
{
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strUser),
                              CSettingsStore::ReadString(Settings::strPassword));
    app::RegisterUpdateTexts(app::CTranslator::Global());
}

CPictureUpdateLogic::~CPictureUpdateLogic()
{
    m_fetcher->RequestCancel();
    {
        std::lock_guard lock(m_lock); // waits for a running completion handler
        m_closing = true;
    }
    m_fetcher.reset(); // joins the workers; their handlers see the closing flag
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
    m_folder = app::AppContext::GetDatabaseFolderPath();
    CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
    if (!m_catalogue->Load(app::AppContext::GetCatalogueFilePath())) {
        app::AppContext::ShowMessage(Tr("Cannot load database"), app::MessageIcon::Stop);
        app::AppContext::RequestQuit(-1);
        return false;
    }
    m_catalogueMark = CurrentCatalogueMark();
    return true;
}

bool CPictureUpdateLogic::IsUpdateDue(double localNow)
{
    if (CSettingsStore::ReadFlag(Settings::bCheckAutoConnect2NetPictures))
        return false;
    const double last = util::ParseTimeStamp(CSettingsStore::ReadString(Settings::PictureLastUpdate))
                            .value_or(util::TimeStampEpoch());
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
    std::lock_guard lock(m_outcomeMutex);
    return m_busy;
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
    m_outcomeChanged.wait(lock, [&] { return m_outcome != Outcome::Running; });
    return m_outcome;
}

void CPictureUpdateLogic::Start()
{
    std::lock_guard lock(m_lock);
    {
        std::lock_guard outcome(m_outcomeMutex);
        m_busy = true;
        m_outcome = Outcome::Running;
        m_storedPictures = 0;
        m_updateLock = std::make_unique<CFolderLock>(m_folder, CFolderLock::Kind::Update, CFolderLock::Wait::TryOnce);
    }
    m_phase = 1;
    m_failedPictures = 0;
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
    RemoveTemporaryFiles();
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strUser),
                              CSettingsStore::ReadString(Settings::strPassword));
    m_fetcher->SetBodyLimit(kListLimit);
    if (!m_fetcher->StartFetch(m_listUrl, [this](const std::string& url, int failed) { OnFetchComplete(url, failed); }))
        Fail(m_fetcher->GetLastError());
}

void CPictureUpdateLogic::RequestCancel()
{
    m_fetcher->RequestCancel();
    std::lock_guard lock(m_outcomeMutex);
    if (m_outcome == Outcome::Running) {
        m_outcome = Outcome::Cancelled;
        m_outcomeChanged.notify_all();
    }
}

void CPictureUpdateLogic::RemoveTemporaryFiles()
{
    // Only this run can own such files now: the update lock is ours.
    DIR* folder = ::opendir(m_folder.c_str());
    if (!folder)
        return;
    const int fd = ::dirfd(folder);
    const std::size_t prefixLength = std::strlen(kTemporaryPrefix);
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, kTemporaryPrefix, prefixLength) == 0)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(folder);
}

void CPictureUpdateLogic::OnFetchComplete(const std::string& url, int failed)
{
    std::lock_guard lock(m_lock);
    if (m_closing || m_fetcher->IsCancelled())
        return;
    if (m_report->IsTerminating()) {
        m_report->CloseAfter(kCloseAfterLateResultMs);
        return;
    }
    if (m_phase == 1) {
        std::vector<char> bytes;
        m_fetcher->TakeResult(url, bytes);
        const std::string text = TextOf(bytes);
        if (failed) {
            Fail(text);
            return;
        }
        m_phase = 0;
        ProcessList(text);
        return;
    }
    if (m_phase == 2) {
        m_phase = 0;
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
    if (m_closing)
        return;

    std::vector<const XML2_Element*> offered = OfferedElements(*m_list);
    std::stable_sort(offered.begin(), offered.end(), [](const XML2_Element* a, const XML2_Element* b) {
        return PublicationTime(*a) > PublicationTime(*b);
    });
    database::LimitOfferedList(offered);

    if (offered.empty()) {
        const std::string error = m_list->findAttribute("error").value_or("");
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
        Finish(Tr("Did not find any new images"));
        return;
    }

    std::vector<std::string> known;
    {
        CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
        ReloadCatalogueIfChanged();
        known = m_catalogue->GetAddresses();
    }
    std::sort(known.begin(), known.end());
    const std::string base = PictureServerBase();
    m_new.clear();
    m_offeredNew = 0;
    for (const XML2_Element* element : offered) {
        const std::string name = element->findAttribute("n").value_or("");
        if (name.empty())
            continue;
        const XML2_Element* parent = element->getParent();
        const std::string dir = parent ? parent->findAttribute("dir").value_or("") : "";
        std::string address = PictureAddress(base, dir, name);
        if (std::binary_search(known.begin(), known.end(), address))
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
        EndRunWithPictures();
        return;
    }
    m_report->SetProgress(0, static_cast<int>(m_new.size()));
    m_cursor = 0;
    FetchNext();
}

bool CPictureUpdateLogic::FetchNext()
{
    const int count = static_cast<int>(m_new.size());
    const int number = static_cast<int>(m_cursor) + 1;
    m_report->SetStatus(util::FormatText(Tr("Loading image %d of %d"), {std::to_string(number), std::to_string(count)}));
    m_report->SetProgress(number, count);
    m_phase = 2;
    m_fetcher->SetCredentials(CSettingsStore::ReadString(Settings::strPictureUser),
                              CSettingsStore::ReadString(Settings::strPicturePassword));
    m_fetcher->SetBodyLimit(kPictureLimit);
    if (m_fetcher->StartFetch(m_new[m_cursor].address,
                              [this](const std::string& url, int failed) { OnFetchComplete(url, failed); }))
        return true;
    if (!m_fetcher->IsCancelled())
        Fail(m_fetcher->GetLastError());
    return false;
}

void CPictureUpdateLogic::OnPictureArrived(const std::string& url, bool failed)
{
    if (m_cursor >= m_new.size() || m_new[m_cursor].address != url)
        return;
    const Offered current = m_new[m_cursor];
    std::vector<char> body;
    m_fetcher->TakeResult(url, body);

    // The next transfer runs while this picture is checked and stored.
    ++m_cursor;
    bool runGoesOn = m_cursor < m_new.size() && FetchNext();
    const bool runEnded = m_cursor < m_new.size() && !runGoesOn;

    std::string error;
    if (failed)
        error = std::string(body.begin(), body.end());
    else if (StorePicture(current, body, error))
        error.clear();
    body = {};
    if (!error.empty() || failed) {
        ++m_failedPictures;
        const std::string name = LocalPictureName(current.address);
        m_report->SetStatus((name.empty() ? current.address : name) + ": " + error);
    }
    if (!runGoesOn && !runEnded)
        EndRunWithPictures();
}

bool CPictureUpdateLogic::StorePicture(const Offered& picture, std::vector<char>& body, std::string& error)
{
    const std::string name = LocalPictureName(picture.address);
    // The body carries the fetcher's zero byte at its end; the file does not.
    const std::size_t size = body.empty() ? 0 : body.size() - 1;
    try {
        PLAnyPicDecoder::CheckPicture(reinterpret_cast<const uint8_t*>(body.data()), size);
    } catch (const PLTextException& e) {
        error = Tr("not an image the program can read") + std::string(" (") + e.what() + ")";
        return false;
    }
    std::string temporary = m_folder + "/" + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Tr("cannot be written") + std::string(" (") + std::strerror(errno) + ")";
        return false;
    }
    const bool written = WriteAll(fd, body.data(), size) && ::fsync(fd) == 0;
    ::close(fd);
    body = {};
    if (!written) {
        ::unlink(temporary.c_str());
        error = Tr("cannot be written");
        return false;
    }
    return CataloguePicture(picture, name, temporary, error);
}

bool CPictureUpdateLogic::CataloguePicture(const Offered& picture, const std::string& name,
                                           const std::string& temporary, std::string& error)
{
    const std::string path = m_folder + "/" + name;
    const std::string cataloguePath = app::AppContext::GetCatalogueFilePath();
    CFolderLock lock(m_folder, CFolderLock::Kind::Catalogue, CFolderLock::Wait::Block);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        error = Tr("cannot be written") + std::string(" (") + std::strerror(errno) + ")";
        return false;
    }
    ReloadCatalogueIfChanged();
    if (!m_catalogue->AddEntry(picture.address, path, *picture.element) || !m_catalogue->Save(cataloguePath)) {
        if (m_catalogue->GetCount() > 0 && m_catalogue->HasFile(path))
            m_catalogue->RemoveEntry(m_catalogue->GetCount() - 1); // deletes the file again
        else
            ::unlink(path.c_str());
        m_catalogueMark = {};
        error = Tr("the database cannot be saved");
        return false;
    }
    m_catalogueMark = CurrentCatalogueMark();
    {
        std::lock_guard outcome(m_outcomeMutex);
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
    return {info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

void CPictureUpdateLogic::ReloadCatalogueIfChanged()
{
    // Another writer (the slideshow's reload, another program) may have changed
    // the file since this object last read or wrote it.
    const FileMark mark = CurrentCatalogueMark();
    if (mark == m_catalogueMark && m_catalogue->HasDocument())
        return;
    m_catalogue->Load(app::AppContext::GetCatalogueFilePath());
    m_catalogueMark = CurrentCatalogueMark();
}

void CPictureUpdateLogic::EndRunWithPictures()
{
    if (m_failedPictures == 0) {
        Finish(Tr("Download successfully finished"));
        return;
    }
    Fail(util::FormatText(Tr("%d of %d images could not be loaded"),
                          {std::to_string(m_failedPictures), std::to_string(m_offeredNew)}));
}

void CPictureUpdateLogic::Finish(const std::string& text)
{
    {
        std::lock_guard outcome(m_outcomeMutex);
        m_busy = false;
    }
    CSettingsStore::Write(Settings::PictureLastUpdate, util::FormatTimeStamp(util::LocalNowExact()));
    m_report->SetStatus(text);
    m_report->CloseAfter(kCloseAfterSuccessMs);
    EndRun(Outcome::Finished);
}

void CPictureUpdateLogic::Fail(const std::string& text)
{
    // Busy stays set and no stamp is written: the next run tries again.
    m_report->ShowError(text);
    m_report->CloseAfter(kCloseAfterErrorMs);
    EndRun(Outcome::Failed);
}

void CPictureUpdateLogic::EndRun(Outcome outcome)
{
    std::lock_guard lock(m_outcomeMutex);
    m_updateLock.reset();
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_outcomeChanged.notify_all();
}

}
