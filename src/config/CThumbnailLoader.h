#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "config/SharedThumbnail.h"

class QObject;

namespace config {

// Decodes the thumbnails of a list of picture files on worker threads of the
// lowest priority and hands each result to the window thread. One worker per core
// (at most four) takes the next picture in turn, so results may arrive out of
// order; at the lowest priority they use only what the rest of the system leaves
// idle. The loader works on its own copy of the names, so a later folder scan
// cannot change the list under it.
//
// The shared thumbnails it makes (SharedThumbnail.h) are stored in the desktop's
// cache only once every picture is handed over, so storing them never delays a
// thumbnail on screen; past kMostHeldThumbnails they are stored as they are made,
// which bounds the memory they hold.
//
// Every callback runs on the thread of `context` (the window thread), as a queued
// call. After RequestStop has returned no further callback is posted, and a posted
// one is dropped with `context` when that goes; so a window that stops the loader
// before it is destroyed is never touched by it again, even when the thread is
// still decoding its last picture. Construction and the public operations: window
// thread only.
class CThumbnailLoader {
public:
    struct Callbacks {
        // Before picture `index` is decoded.
        std::function<void(int index)> begin;
        // The thumbnail of picture `index`; a null image when it could not be decoded.
        std::function<void(int index, const QImage& thumbnail)> done;
        // Once, after the last picture (storing the thumbnails made may go on).
        // Not after a stop request.
        std::function<void()> finished;
    };

    // Starts the workers at once. `folder` and each of `names` give the file
    // folder + "/" + name. `context` must outlive the loader, or RequestStop must be
    // called before it goes.
    CThumbnailLoader(std::string folder, std::vector<std::string> names, QObject* context, Callbacks callbacks);
    // Stops the loader and waits up to 1000 ms for its workers to store what they
    // made; then lets them end on their own, storing nothing more.
    ~CThumbnailLoader();
    CThumbnailLoader(const CThumbnailLoader&) = delete;
    CThumbnailLoader& operator=(const CThumbnailLoader&) = delete;

    // Asks the workers to stop before their next picture; no callback is posted
    // after this returns. What they made is still stored.
    void RequestStop();
    // Waits up to `timeoutMs` for every worker to end; true when all have ended.
    bool WaitForEnd(int timeoutMs);

    // The bounded wait of the destructor.
    static constexpr int kStopWaitMs = 1000;
    // The most shared thumbnails held for storing after the last picture (at most
    // 64 KiB each).
    static constexpr int kMostHeldThumbnails = 512;

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);
    static std::vector<MadeThumbnail> LoadPictures(Shared& shared);
    static void StoreThumbnails(Shared& shared, const std::vector<MadeThumbnail>& made);

    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_threads;
};

}
