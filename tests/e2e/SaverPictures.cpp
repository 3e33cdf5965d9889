/*
 * Creates the saver's picture folder with PrepareFolder's three pictures and points the
 * "zandoro-saver" settings at it.
 */
#include "e2e/SaverPictures.h"

#include <filesystem>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"

namespace e2e {

std::string PrepareSaverPictures(const std::string& parent)
{
    const std::string pictures = parent + "/ZandoroSaverPix";
    std::filesystem::create_directories(pictures);
    PrepareFolder(pictures);
    // The program keeps its settings under its own file name.
    app::CSettingsStore::SetProfileName("zandoro-saver");
    // The settings name the folder only after it has been filled.
    app::CSettingsStore::Write(app::Settings::DatabaseFolderPath, pictures);
    return pictures;
}

}
