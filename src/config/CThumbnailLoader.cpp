#include "config/CThumbnailLoader.h"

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

    std::mutex endMutex;
    std::condition_variable endSignal;
    bool ended = false;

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
    m_thread = std::thread(&CThumbnailLoader::Run, m_shared);
}

CThumbnailLoader::~CThumbnailLoader()
{
    RequestStop();
    if (WaitForEnd(kStopWaitMs))
        m_thread.join();
    else
        m_thread.detach(); // it holds its own data and posts nothing more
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
                                        [this] { return m_shared->ended; });
}

void CThumbnailLoader::Run(const std::shared_ptr<Shared>& shared)
{
    platform::LowerCurrentThreadPriority();
    PLAnyPicDecoder decoder;
    const Callbacks& callbacks = shared->callbacks;
    const int count = static_cast<int>(shared->names.size());
    for (int i = 0; i < count && !shared->Stopping(); ++i) {
        if (!shared->Post([begin = callbacks.begin, i] { begin(i); }))
            break;
        QImage thumbnail = LoadThumbnail(decoder, shared->folder + "/" + shared->names[static_cast<std::size_t>(i)]);
        if (!shared->Post([done = callbacks.done, i, thumbnail = std::move(thumbnail)] { done(i, thumbnail); }))
            break;
    }
    shared->Post([finished = callbacks.finished] { finished(); });
    {
        const std::lock_guard lock(shared->endMutex);
        shared->ended = true;
    }
    shared->endSignal.notify_all();
}

}
