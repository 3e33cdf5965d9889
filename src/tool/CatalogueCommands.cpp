/*
 * Runs zandoro-tool's catalogue command. RunCatalogue checks the verb and settles the image
 * folder. List then parses the catalogue XML and prints one tab-separated line per child element.
 * Prune reuses the saver's own LoadAndPrune, with a recording services object placed in AppContext
 * only for the length of that call. Every error goes through Fail, which prefixes the command name
 * and returns exit code 2.
 */
#include "tool/CatalogueCommands.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/IAppServices.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "tool/ImageFolderOption.h"
#include "util/Conversions.h"
#include "util/Exception.h"
#include "util/Folders.h"
#include "util/Latin1.h"
#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"

namespace {

int Fail(const std::string& message)
{
    // Exactly one line on standard error per failure, whatever the cause.
    std::fprintf(stderr, "zandoro-tool catalogue: %s\n", message.c_str());
    return 2;
}

// Formats seconds since the epoch as UTC "YYYY-MM-DD HH:MM:SS", so 0 gives "1970-01-01 00:00:00".
// When gmtime_r or strftime fails, the bare number is returned instead, so the line still has its
// first field.
std::string UtcText(long seconds)
{
    const std::time_t time = seconds;
    std::tm utc {};
    char text[64];
    if (!gmtime_r(&time, &utc) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc) == 0)
        return std::to_string(seconds);
    return text;
}

// A missing attribute gives an empty field, so every line keeps its four tab-separated columns.
std::string AttributeOr(const util::xml::XML2_Element& entry, const char* name)
{
    return entry.findAttribute(name).value_or(std::string());
}

// Records the quit request LoadAndPrune makes when the catalogue cannot be loaded.
class ToolServices final : public app::IAppServices {
public:
    void ShowMessage(const std::string& text, app::MessageIcon) override { message = text; }
    void RequestQuit(int) override { quitRequested = true; }

    std::string message;
    bool quitRequested = false;
};

int List(const std::string& folder)
{
    const std::string path = folder + "/" + app::AppContext::kCatalogueFileName;
    // A catalogue that does not exist yet lists nothing and still succeeds.
    if (!util::PathIsTaken(path))
        return 0; // no catalogue yet: an empty one
    std::unique_ptr<util::xml::XML2_Element> root;
    try {
        root = util::xml::XML2_Reader().parseFile(path);
    } catch (const util::XML2_Exception& error) {
        return Fail("catalogue is not well-formed: " + error.description());
    } catch (const util::Exception& error) {
        return Fail("catalogue cannot be read: " + error.description());
    }
    // Each child of the root is printed as an entry, whatever its element name.
    for (int i = 0; i < root->getChildCount(); ++i) {
        const util::xml::XML2_Element& entry = *root->getChild(i);
        const std::optional<std::string> published = entry.findAttribute("ft");
        // ft is parsed as a count of seconds before it is formatted, and d passes through
        // Utf8FromLatin1 before printing; f and n are printed as stored.
        std::printf("%s\t%s\t%s\t%s\n",
                    published ? UtcText(util::ParseLong(*published)).c_str() : "",
                    AttributeOr(entry, "f").c_str(), AttributeOr(entry, "n").c_str(),
                    util::Utf8FromLatin1(AttributeOr(entry, "d")).c_str());
    }
    return 0;
}

int Prune(const std::string& folder)
{
    // LoadAndPrune reports a failed load through ShowMessage and RequestQuit, and here those calls
    // are only recorded. Every path below resets the services to null before returning, so
    // AppContext is never left pointing at this local.
    ToolServices services;
    app::AppContext::SetServices(&services);
    app::AppContext::SetDatabaseFolderPath(folder);
    // The restriction flag comes from the saver's settings store. When it is off, nothing is
    // loaded, changed or deleted.
    if (!app::CSettingsStore::ReadFlag(app::Settings::bCheckDatabaseRestricted)) {
        app::AppContext::SetServices(nullptr);
        std::printf("database not restricted: nothing to do\n");
        return 0;
    }
    const bool removed = database::CImageDatabase::LoadAndPrune();
    app::AppContext::SetServices(nullptr);
    // A quit request means the catalogue could not be loaded; the recorded message, when there is
    // one, becomes the error line.
    if (services.quitRequested)
        return Fail(services.message.empty() ? "cannot load the catalogue" : services.message);
    std::printf("%s\n", removed ? "pictures removed" : "nothing removed");
    return 0;
}

}

int RunCatalogue(const std::vector<std::string>& args)
{
    // The verb must come first, and the folder options are read from index 1 on.
    if (args.empty() || (args[0] != "list" && args[0] != "prune"))
        return Fail("usage: zandoro-tool catalogue list|prune [--folder DIR]");
    const ImageFolderChoice choice = ChooseImageFolder(args, 1);
    if (!choice.problem.empty())
        return Fail(choice.problem);
    return args[0] == "list" ? List(choice.folder) : Prune(choice.folder);
}
