#include "config/CThumbnailLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "config/ThumbnailImage.h"
#include "image/PLAnyPicDecoder.h"
#include "platform/ThreadPriority.h"

namespace config {

// What the thread uses. It holds its own reference, so a thread that outlives the
// loader (after the bounded wait) still works on valid data.
struct CThumbnailLoader::Shared {
    std::string folder;
    std::vector<std::string> names;
    QObject* context = nullptr;
    Callbacks callbacks;

    // Held while the stop flag is read and a callback posted, and while the flag
    // is set: once RequestStop returns, nothing more is posted.
    std::mutex postMutex;
    bool stop = false;

    // The next picture a worker takes.
    std::atomic<int> next{0};
    // Shared thumbnails the workers hold for storing after the last picture.
    std::atomic<int> held{0};
    // Set when the owner stops waiting: nothing more is stored.
    std::atomic<bool> abandon{false};

    std::mutex endMutex;
    std::condition_variable endSignal;
    int loading = 0; // workers still taking pictures
    int running = 0;

    bool Stopping()
    {
        const std::lock_guard lock(postMutex);
        return stop;
    }

    // Posts `call` to the context's thread unless a stop was asked for; false then.
    template <typename Call>
    bool Post(Call&& call)
    {
        const std::lock_guard lock(postMutex);
        if (stop)
            return false;
        QMetaObject::invokeMethod(context, std::forward<Call>(call), Qt::QueuedConnection);
        return true;
    }
};

CThumbnailLoader::CThumbnailLoader(std::string folder, std::vector<std::string> names, QObject* context,
                                   Callbacks callbacks)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->folder = std::move(folder);
    m_shared->names = std::move(names);
    m_shared->context = context;
    m_shared->callbacks = std::move(callbacks);
    constexpr unsigned kMostWorkers = 4;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, kMostWorkers);
    m_shared->loading = static_cast<int>(workers);
    m_shared->running = static_cast<int>(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_threads.emplace_back(&CThumbnailLoader::Run, m_shared);
}

CThumbnailLoader::~CThumbnailLoader()
{
    RequestStop();
    const bool ended = WaitForEnd(kStopWaitMs);
    if (!ended)
        m_shared->abandon = true;
    for (std::thread& thread : m_threads) {
        if (ended)
            thread.join();
        else
            thread.detach(); // it holds its own data and posts nothing more
    }
}

void CThumbnailLoader::RequestStop()
{
    const std::lock_guard lock(m_shared->postMutex);
    m_shared->stop = true;
}

bool CThumbnailLoader::WaitForEnd(int timeoutMs)
{
    std::unique_lock lock(m_shared->endMutex);
    return m_shared->endSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [this] { return m_shared->running == 0; });
}

void CThumbnailLoader::Run(const std::shared_ptr<Shared>& shared)
{
    platform::LowerCurrentThreadPriority();
    const std::vector<MadeThumbnail> made = LoadPictures(*shared);
    std::unique_lock lock(shared->endMutex);
    // The last worker to finish loading reports the end, after every result, and
    // lets the others store what they made.
    if (--shared->loading == 0) {
        lock.unlock();
        shared->Post([finished = shared->callbacks.finished] { finished(); });
        lock.lock();
        shared->endSignal.notify_all();
    }
    shared->endSignal.wait(lock, [&] { return shared->loading == 0; });
    lock.unlock();
    StoreThumbnails(*shared, made);
    lock.lock();
    --shared->running;
    shared->endSignal.notify_all();
}

std::vector<MadeThumbnail> CThumbnailLoader::LoadPictures(Shared& shared)
{
    PLAnyPicDecoder decoder;
    std::vector<MadeThumbnail> made;
    const Callbacks& callbacks = shared.callbacks;
    const int count = static_cast<int>(shared.names.size());
    for (int i = shared.next++; i < count && !shared.Stopping(); i = shared.next++) {
        if (!shared.Post([begin = callbacks.begin, i] { begin(i); }))
            break;
        const std::string path = shared.folder + "/" + shared.names[static_cast<std::size_t>(i)];
        MadeThumbnail fresh;
        const bool hold = shared.held++ < kMostHeldThumbnails;
        QImage thumbnail = LoadThumbnail(decoder, path, hold ? &fresh : nullptr);
        if (!fresh.image.isNull())
            made.push_back(std::move(fresh));
        else
            --shared.held;
        if (!shared.Post([done = callbacks.done, i, thumbnail = std::move(thumbnail)] { done(i, thumbnail); }))
            break;
    }
    return made;
}

void CThumbnailLoader::StoreThumbnails(Shared& shared, const std::vector<MadeThumbnail>& made)
{
    for (const MadeThumbnail& thumbnail : made) {
        if (shared.abandon)
            return;
        WriteSharedThumbnail(thumbnail);
    }
}

}
