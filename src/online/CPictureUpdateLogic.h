#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

#include "online/CHttpFetcher.h"
#include "online/IUpdateReport.h"

namespace database {
class CImageDatabase;
class CFolderLock;
}
namespace util::xml {
class XML2_Element;
}

namespace online {

// Brings new pictures into the image folder: fetches the content server's picture
// list (a reply without ENTRY elements and without an error attribute is no
// list: a login page, say), keeps the newest the database limits allow, skips
// those the catalogue knows and those offered twice, and downloads the rest one
// after the other. Each picture is stored all or nothing: its body must decode
// with the image library as a whole picture, goes to a temporary file in the
// image folder (CImageFolder), is flushed and given its safe local name, never
// replacing a file that has it (then the name with the address's hash), and only
// then catalogued and the catalogue saved, under the folder's catalogue lock. A
// picture that fails (fetch error, not a picture, no safe name) is reported and
// skipped; the run goes on and ends with an error line that counts the failures.
// The stamp strLastUpdate is written only when every offered picture was handled.
//
// One update per image folder at a time, across processes: a second finds the
// folder's update lock taken and skips its run, and counts as busy while the
// other runs, so its owner keeps loading the pictures the other stores.
// Temporary files a killed run left behind are removed when the next run starts.
// Start after RequestCancel begins a new run.
//
// Threads: Start, RequestCancel, WaitUntilDone and the destructor on the owner's
// thread; the completion handler runs on the fetch worker, holds the logic's lock
// for its whole run, and starts the next download before it stores the picture
// that arrived, so storing overlaps the next transfer.
class CPictureUpdateLogic {
public:
    enum class Outcome {
        Idle,
        Running,
        Finished,  // every offered picture handled; stamp written
        Failed,    // ended with an error line
        Skipped,   // another update of the folder runs
        Cancelled,
    };

    CPictureUpdateLogic();
    // Cancels a running download and waits for a running completion handler.
    ~CPictureUpdateLogic();
    CPictureUpdateLogic(const CPictureUpdateLogic&) = delete;
    CPictureUpdateLogic& operator=(const CPictureUpdateLogic&) = delete;

    // Remembers where to report (`report` must outlive this object) and loads the
    // catalogue of the image folder. On failure shows "Cannot load database",
    // asks the program to quit with -1 and returns false.
    bool LoadCatalogue(IUpdateReport& report);
    // True when pictures should be fetched: bCheckAutoConnect2NetPictures clear
    // and at least iUpdateIntervalPictures whole days since strLastUpdate of
    // section CPictureUpdateLogic (a stamp a whole day or more ahead counts as due).
    static bool IsUpdateDue(double localNow);
    static bool IsUpdateDue();

    // Begins an update; LoadCatalogue first.
    void Start();
    // No further download starts and the running one ends without a result.
    void RequestCancel();
    // True from Start until the run finished or offered nothing; after a skipped
    // start, while the other update of the folder runs.
    bool IsBusy() const;
    // Waits until the run has ended (or was cancelled) and tells how.
    Outcome WaitUntilDone();
    Outcome GetOutcome() const;
    // Pictures stored in this run.
    int StoredCount() const;

private:
    // What the completion of the current fetch means.
    enum class Phase {
        Idle,    // no fetch of this run is due: a late completion is dropped
        List,    // the picture list
        Picture, // the picture at m_cursor
    };

    struct Offered {
        const util::xml::XML2_Element* element;
        std::string address;
    };

    // The completion handler of fetches started with the current fetcher.
    CHttpFetcher::Callback Completion();
    void OnFetchComplete(const CHttpFetcher* fetcher, const std::string& url, int failed);
    void ReplaceCancelledFetcher();
    void ProcessList(const std::string& text);
    // Starts the download of the next new picture; false when there is none or
    // it could not start (the error then ended the run).
    bool FetchNext();
    void OnPictureArrived(const std::string& url, bool failed);
    // Stores one body; true when the picture is in the folder and catalogued.
    bool StorePicture(const Offered& picture, std::vector<char>& body, std::string& error);
    bool CataloguePicture(const Offered& picture, const std::string& temporary, std::string& error);
    // Under the catalogue lock: loads the catalogue again when its file changed.
    void ReloadCatalogueIfChanged();
    void EndRunWithPictures();
    void Finish(const std::string& text);
    void Fail(const std::string& text);
    void EndRun(Outcome outcome);
    std::string Tr(const char* english) const;

    mutable std::mutex m_lock; // the handler's lock
    std::unique_ptr<CHttpFetcher> m_fetcher;
    std::unique_ptr<database::CImageDatabase> m_catalogue;
    std::unique_ptr<database::CFolderLock> m_updateLock;
    IUpdateReport* m_report = nullptr;
    std::string m_listUrl;
    std::string m_folder;
    Phase m_phase = Phase::Idle;
    bool m_busy = false;
    bool m_closing = false;

    std::unique_ptr<util::xml::XML2_Element> m_list;
    std::vector<Offered> m_new;
    std::size_t m_cursor = 0;
    int m_failedPictures = 0;
    std::size_t m_offeredNew = 0; // offered and not yet in the catalogue
    int m_storedPictures = 0;
    // The catalogue file as this object last loaded or saved it, so a change by
    // another writer is noticed and loaded before the next add.
    struct FileMark {
        ino_t inode = 0;
        off_t size = -1;
        long long mtimeNs = -1;
        bool operator==(const FileMark&) const = default;
    } m_catalogueMark;
    FileMark CurrentCatalogueMark() const;

    mutable std::mutex m_outcomeMutex;
    std::condition_variable m_outcomeChanged;
    Outcome m_outcome = Outcome::Idle;
};

}
