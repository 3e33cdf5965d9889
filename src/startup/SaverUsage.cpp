/*
 * Answers the saver's help request: AsksForUsage looks through the arguments for a help flag, and
 * SaverUsageText picks one of two fixed usage texts by the text-language code. The two texts
 * describe the same commands and options line for line, so a change to one belongs in the other as
 * well.
 */
#include "startup/SaverUsage.h"

#include <algorithm>

namespace app {

namespace {

// The one text-language code that selects the German text; every other code, an unknown one
// included, gets the English text.
constexpr int kGerman = 1;

constexpr const char* kEnglishUsage =
    "Usage: zandoro-saver [-c]\n"
    "       zandoro-saver -s\n"
    "       zandoro-saver -p ID\n"
    "       zandoro-saver --root [--window-id ID]\n"
    "       zandoro-saver --window-id ID\n"
    "\n"
    "Motor-racing slideshow screen saver with news and weather.\n"
    "\n"
    "  -c, no argument      open the settings\n"
    "  -s                   run the saver full screen\n"
    "  -p ID                run the preview inside the X window ID (decimal)\n"
    "  --root               run inside a screen-saver host's window\n"
    "                       (XSCREENSAVER_WINDOW, else --window-id, else the root window)\n"
    "  --window-id ID       the host's window (0x and hex, or decimal); without --root\n"
    "                       a settings tool's preview\n"
    "  -h, --help           show this text\n"
    "\n"
    "More in zandoro-saver(1).\n";

constexpr const char* kGermanUsage =
    "Aufruf: zandoro-saver [-c]\n"
    "        zandoro-saver -s\n"
    "        zandoro-saver -p ID\n"
    "        zandoro-saver --root [--window-id ID]\n"
    "        zandoro-saver --window-id ID\n"
    "\n"
    "Bildschirmschoner mit Motorsport-Bildern, Nachrichten und Wetter.\n"
    "\n"
    "  -c, kein Argument    die Einstellungen öffnen\n"
    "  -s                   den Bildschirmschoner auf dem ganzen Bildschirm zeigen\n"
    "  -p ID                die Vorschau im X-Fenster ID (dezimal) zeigen\n"
    "  --root               im Fenster eines Bildschirmschoner-Programms laufen\n"
    "                       (XSCREENSAVER_WINDOW, sonst --window-id, sonst das Wurzelfenster)\n"
    "  --window-id ID       das Fenster des Programms (0x und hexadezimal, oder dezimal);\n"
    "                       ohne --root die Vorschau eines Einstellungsprogramms\n"
    "  -h, --help           diesen Text zeigen\n"
    "\n"
    "Mehr in zandoro-saver(1).\n";

}

bool AsksForUsage(const std::vector<std::string>& arguments)
{
    // Any position counts, so "-s --help" prints the usage too, and so does "-p -h", where "-h"
    // stands in the place of the window ID. The match is exact, so "--helpme" or "-hx" do not
    // count.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

std::string SaverUsageText(int textLanguage)
{
    // The chosen literal becomes the returned string. For example, code 1 gives the German text,
    // while 0 or 2 gives the English one.
    return textLanguage == kGerman ? kGermanUsage : kEnglishUsage;
}

}
