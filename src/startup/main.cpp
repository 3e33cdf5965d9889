// zandoro-saver: the screen saver. "-s" runs it full screen, "-p ID" inside the
// X window ID (a host's preview area), "-c" or no argument opens the settings.
// "--root" runs it in an X screen-saver host's window (XSCREENSAVER_WINDOW),
// "--window-id ID" in a settings tool's preview; "--help" prints the usage.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/AppContext.h"
#include "app/CTranslator.h"
#include "platform/CAppServices.h"
#include "startup/CZandoroPVApp.h"
#include "startup/SaverUsage.h"
#include "util/ResourceTable.h"

namespace {

constexpr int kIconResource = 128;

QIcon ProgramIcon()
{
    const std::span<const unsigned char> bytes = util::FindResource(kIconResource);
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    return QIcon(QPixmap::fromImage(image));
}

}

int main(int argc, char** argv)
{
    // Before the application object: the usage needs no display.
    if (app::AsksForUsage(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(app::SaverUsageText(app::CTranslator::GetTextLanguage()).c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Zandoro"));
    QApplication::setWindowIcon(ProgramIcon());
    // The saver's windows end it; a closed message box must not.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::CAppServices services;
    app::AppContext::SetServices(&services);

    // Qt has taken its own options (-platform, -display, ...) out of argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    app::CZandoroPVApp program(std::move(arguments));
    const int exitCode = program.Run();
    app::AppContext::SetServices(nullptr);
    return exitCode;
}
