#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "wallpaper/CWallpaperHelper.h"

namespace wallpaper {

// One wallpaper install that never makes the window thread wait: the desktop is
// asked what the install needs, the picture is decoded, fitted and written on a
// worker thread, and the desktop is told on the window thread once that is done.
// The running saver uses it, so that input and termination end the saver at once
// whatever the install is doing.
//
// Destroying the job abandons it at once: the worker ends its current step on
// its own (it owns everything it uses), writes nothing after that, and the
// desktop is not told. Window thread.
// A QObject only so that the worker's posts can tell whether it still exists.
class CWallpaperJob final : public QObject {
public:
    // The status texts of the steps (the popup's texts), on the window thread.
    using StatusReport = std::function<void(const std::string& text)>;
    // The end of the install, on the window thread, with the reason of a failure
    // (empty after a success). Failures have shown their messages by then, through
    // the application's message services.
    using Completion = std::function<void(InstallResult result, const std::string& reason)>;

    // Starts installing `path` with `helper`. A missing file ends the job at once,
    // inside the constructor (the completion sees NoSuchFile).
    CWallpaperJob(std::unique_ptr<CWallpaperHelper> helper, const std::string& path, StatusReport status,
                  Completion done);
    ~CWallpaperJob() override;
    CWallpaperJob(const CWallpaperJob&) = delete;
    CWallpaperJob& operator=(const CWallpaperJob&) = delete;

    // True until the completion was called.
    bool Running() const { return m_running; }

private:
    struct Shared;

    void Start(const std::string& path);
    // The worker's end of a step or of the conversion, on the window thread.
    void OnStatus(const std::string& text);
    void OnConverted(InstallResult failure, const std::string& message);
    void End(InstallResult result, const std::string& reason);

    std::unique_ptr<CWallpaperHelper> m_helper;
    StatusReport m_status;
    Completion m_done;
    std::shared_ptr<Shared> m_shared;
    bool m_running = true;
};

}
