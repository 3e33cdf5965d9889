#pragma once

#include <string>

namespace e2e {

// The saver's picture folder ZandoroSaverPix in `parent` with the three pictures
// of PrepareFolder, named in the settings of the program "zandoro-saver";
// returns its path.
std::string PrepareSaverPictures(const std::string& parent);

}
