#pragma once

#include <string>

#include "app/IAppServices.h"

namespace app {

// Application-wide state that start-up settles and every subsystem reads: the
// image folder and the services of the program around the core.
//
// Threads: nothing here is locked. SetDatabaseFolderPath and SetServices run on
// the window thread while no worker thread exists (start-up, the folder dialog,
// tests between runs); afterwards the folder path is only read, so a worker may
// read it (or better, take a copy when it starts). ShowMessage and RequestQuit
// reach the window system and the application object: window thread only; a
// worker hands them to the window thread with a queued call.
class AppContext {
public:
    // The folder holding the pictures and pic_info.xml; no trailing slash as a rule.
    static std::string GetDatabaseFolderPath();
    static void SetDatabaseFolderPath(const std::string& path);
    // The image folder path followed by "/pic_info.xml".
    static std::string GetCatalogueFilePath();
    // The per-user data folder followed by "/ZandoroSaverPix".
    static std::string DefaultDatabaseFolderPath();
    // The image folder for the path the user gave the folder dialog: absolute paths
    // as given; "" the default folder; "~", "~/..." and relative paths below HOME
    // (the default folder when HOME is not an absolute path).
    static std::string ChosenFolderPath(const std::string& typed);

    // Installs the services; nullptr restores the default, which prints messages
    // to standard error and only records a quit request. Not owned.
    static void SetServices(IAppServices* services);
    static void ShowMessage(const std::string& text, MessageIcon icon);
    static void RequestQuit(int exitCode);
    // The exit code of the last quit request the default services recorded, if any.
    static bool QuitRequested(int* exitCode);

    static constexpr const char* kDefaultFolderName = "ZandoroSaverPix";
    static constexpr const char* kCatalogueFileName = "pic_info.xml";
};

}
