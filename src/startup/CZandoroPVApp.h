#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QSize>
#include <QWidget>

#include "app/CommandLine.h"

namespace platform {
class CX11HostWindow;
}

namespace app {

// The program's start-up and shutdown. InitInstance settles the settings profile,
// the image folder and the mode from the command line and creates the mode's main
// window; Run then runs the event loop until that window ends it; ExitInstance
// stores the image folder path. Needs a QApplication; window thread only.
class CZandoroPVApp {
public:
    // `arguments` are the command line's arguments after the program name.
    explicit CZandoroPVApp(std::vector<std::string> arguments);
    ~CZandoroPVApp();
    CZandoroPVApp(const CZandoroPVApp&) = delete;
    CZandoroPVApp& operator=(const CZandoroPVApp&) = delete;

    // InitInstance; the event loop when it created a main window; ExitInstance.
    // The result is the process's exit code.
    int Run();

    // True when a main window was created and the event loop shall run; false to
    // end the program at once (after the configuration mode, a refused folder, a
    // small screen or a command line of no mode).
    bool InitInstance();
    // Stores the image folder path as DatabaseFolderPath, ends a main window that
    // is still there and returns `exitCode`. Runs in every mode.
    int ExitInstance(int exitCode);

    // True when the image folder exists or was created; false when the user
    // refused to name one (after the folder message).
    bool CheckImageFolder();
    // The hosted mode's check: true when the image folder exists or could be
    // made level by level, without any dialog; false for an empty path.
    bool CreateImageFolderQuietly();
    // True when the primary screen is at least 800 x 600 device pixels.
    static bool CheckScreenResolution();
    static bool CheckScreenResolution(QSize screen);

    // Creates `path` level by level, the root aside; levels that exist or cannot
    // be made are passed over.
    static void CreateFolderLevels(const std::string& path);

    // The mode InitInstance chose (None before it ran).
    StartMode Mode() const { return m_mode; }
    // The main window of the preview or saver mode, while it exists.
    QWidget* MainWindow() const { return m_mainWindow; }

private:
    bool StartPreview(std::uint32_t hostWindow);
    bool StartSaver();
    // Hosted mode: the saver in the host's X window (0: the root window).
    bool StartHosted(std::uint32_t hostWindow);
    void RunConfiguration();

    std::vector<std::string> m_arguments;
    StartMode m_mode = StartMode::None;
    QPointer<QWidget> m_mainWindow;
    // The preview view belongs to start-up; the saver window ends itself.
    std::unique_ptr<QWidget> m_previewWindow;
    std::unique_ptr<platform::CX11HostWindow> m_previewHost;
    bool m_hostGone = false;
};

}
