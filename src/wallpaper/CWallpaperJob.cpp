#include "wallpaper/CWallpaperJob.h"

#include <exception>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QPointer>

#include "image/PLAnyBmp.h"
#include "util/Folders.h"

namespace wallpaper {

// What the worker owns: it outlives the job when the job is abandoned.
struct CWallpaperJob::Shared {
    ConversionPlan plan;
    QPointer<CWallpaperJob> job;
    // Held while the worker posts to the window thread and while the job abandons
    // it, so that nothing is posted once the job is gone.
    std::mutex mutex;
    bool abandoned = false;

    // Runs `call` on the window thread if the job still exists then. False when
    // the job was abandoned: the worker stops.
    bool Post(std::function<void(CWallpaperJob&)> call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (abandoned)
            return false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target = job, call = std::move(call)] {
                if (target)
                    call(*target);
            },
            Qt::QueuedConnection);
        return true;
    }
};

CWallpaperJob::CWallpaperJob(std::unique_ptr<CWallpaperHelper> helper, const std::string& path, StatusReport status,
                             Completion done)
    : m_helper(std::move(helper)), m_status(std::move(status)), m_done(std::move(done))
{
    Start(path);
}

CWallpaperJob::~CWallpaperJob()
{
    if (!m_shared)
        return;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->abandoned = true;
}

void CWallpaperJob::Start(const std::string& path)
{
    if (!util::FileExists(path)) {
        End(InstallResult::NoSuchFile, "no file matches " + path);
        return;
    }
    OnStatus(kStatusLoading);
    m_shared = std::make_shared<Shared>();
    m_shared->plan = m_helper->Plan(path);
    m_shared->job = this;
    // Detached: the window thread never waits for it. Everything it touches is in
    // `shared`, and it stops at the next step once the job is abandoned.
    std::thread([shared = m_shared] {
        InstallResult failure = InstallResult::DecodeFailed;
        try {
            PLAnyBmp picture;
            const bool fitted = DecodeForPlan(shared->plan, picture);
            if (!shared->Post([](CWallpaperJob& job) { job.OnStatus(kStatusResizing); }))
                return;
            failure = InstallResult::WriteFailed;
            if (fitted) {
                PLAnyBmp canvas;
                FitToScreen(shared->plan, picture, canvas);
                if (!shared->Post([](CWallpaperJob& job) { job.OnStatus(kStatusWriting); }))
                    return;
                WriteForPlan(shared->plan, canvas);
            } else {
                WriteForPlan(shared->plan, picture);
            }
            shared->Post([](CWallpaperJob& job) { job.OnConverted(InstallResult::Installed, {}); });
        } catch (const std::exception& error) {
            const std::string message = error.what();
            shared->Post([failure, message](CWallpaperJob& job) { job.OnConverted(failure, message); });
        }
    }).detach();
}

void CWallpaperJob::OnStatus(const std::string& text)
{
    if (m_status)
        m_status(text);
}

void CWallpaperJob::OnConverted(InstallResult failure, const std::string& message)
{
    if (failure != InstallResult::Installed) {
        const InstallResult result = m_helper->ReportFailure(failure, message);
        End(result, m_helper->LastError());
        return;
    }
    OnStatus(kStatusInstalling);
    const InstallResult result = m_helper->Finish(m_shared->plan);
    // A failure has shown its message; the status must not cover it.
    if (result == InstallResult::Installed)
        OnStatus(kStatusDone);
    End(result, m_helper->LastError());
}

void CWallpaperJob::End(InstallResult result, const std::string& reason)
{
    m_running = false;
    if (m_done)
        m_done(result, reason);
}

}
