#include "app/AppContext.h"

#include <cstdio>
#include <cstdlib>

#include "util/Folders.h"

namespace app {

namespace {

class StderrServices final : public IAppServices {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void RequestQuit(int exitCode) override
    {
        quitRequested = true;
        quitCode = exitCode;
    }

    bool quitRequested = false;
    int quitCode = 0;
};

StderrServices g_defaultServices;
IAppServices* g_services = &g_defaultServices;
std::string g_databaseFolderPath;

}

std::string AppContext::GetDatabaseFolderPath()
{
    return g_databaseFolderPath;
}

void AppContext::SetDatabaseFolderPath(const std::string& path)
{
    g_databaseFolderPath = path;
}

std::string AppContext::GetCatalogueFilePath()
{
    return g_databaseFolderPath + "/" + kCatalogueFileName;
}

std::string AppContext::DefaultDatabaseFolderPath()
{
    std::string path = util::GetAppDataFolder() + "/" + kDefaultFolderName;
    // A base folder that already ends in a slash must not give a doubled one.
    std::string::size_type pos;
    while ((pos = path.find("//")) != std::string::npos)
        path.erase(pos, 1);
    return path;
}

std::string AppContext::ChosenFolderPath(const std::string& typed)
{
    // The saver deletes pictures in its folder that the catalogue does not name, so
    // the folder must not depend on where the program happens to be started: an
    // empty field (which would make it the root) becomes the default folder, and a
    // relative path or "~" is taken from the home folder.
    if (typed.empty())
        return DefaultDatabaseFolderPath();
    if (typed.front() == '/')
        return typed;
    const char* homeVariable = std::getenv("HOME");
    const std::string home = homeVariable && homeVariable[0] == '/' ? homeVariable : "";
    if (home.empty())
        return DefaultDatabaseFolderPath();
    if (typed == "~")
        return home;
    if (typed.rfind("~/", 0) == 0)
        return home + typed.substr(1);
    return home + "/" + typed;
}

void AppContext::SetServices(IAppServices* services)
{
    g_services = services ? services : &g_defaultServices;
}

void AppContext::ShowMessage(const std::string& text, MessageIcon icon)
{
    g_services->ShowMessage(text, icon);
}

void AppContext::RequestQuit(int exitCode)
{
    g_services->RequestQuit(exitCode);
}

bool AppContext::QuitRequested(int* exitCode)
{
    if (exitCode)
        *exitCode = g_defaultServices.quitCode;
    return g_defaultServices.quitRequested;
}

}
