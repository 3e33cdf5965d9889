#pragma once

#include <string>
#include <vector>

namespace app {

// True when an argument asks for the usage ("--help" or "-h", anywhere): the
// program then prints it on standard output and ends with 0, before it opens a
// display or reads its settings.
bool AsksForUsage(const std::vector<std::string>& arguments);

// The usage of zandoro-saver as UTF-8 text, in `textLanguage` (1 German, else
// English, as CTranslator::GetTextLanguage answers).
std::string SaverUsageText(int textLanguage);

}
