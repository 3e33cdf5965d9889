#include "app/AppContext.h"

#include <cstdio>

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
