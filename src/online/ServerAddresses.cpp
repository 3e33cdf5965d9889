/*
 * Builds the addresses and the User-Agent line of the online requests from the stored settings,
 * reading them again on each call so that a changed setting counts from the next request on. The
 * content server's address loses its trailing slashes before a path is joined to it, and the
 * picture server's base is made to end in one.
 */
#include "online/ServerAddresses.h"

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"

namespace online {

namespace {

using app::CSettingsStore;
namespace Settings = app::Settings;

// The content server's address without a trailing "/", so the paths join cleanly.
std::string ContentServer()
{
    std::string server = CSettingsStore::ReadString(Settings::strContentServer);
    // Removes every trailing slash, so "server//" and "server/" both become "server"; a value of
    // only slashes becomes "".
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

}

std::string HostOf(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/:?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string AgentString()
{
    return "User-Agent: Velmora/1.0 (" + HostOf(CSettingsStore::ReadString(Settings::strMakerHomePage)) + ")";
}

std::string FeedLanguage()
{
    const std::string code = app::CTranslator::GetLanguageCode();
    // Only English is switched to German by the news flag; every other language code is returned
    // unchanged.
    if (code == "en" && CSettingsStore::ReadFlag(Settings::bCheckShowGermanNews))
        return "de";
    return code;
}

std::string NewsUrl()
{
    return ContentServer() + "/myPHP/mk_Zandoro.news.xml.php?lang=" + FeedLanguage();
}

std::string PictureListUrl()
{
    return ContentServer() + "/myPHP/mk_Zandoro.img.xml.php?user=" + CSettingsStore::ReadString(Settings::strUser)
           + "&pass=" + CSettingsStore::ReadString(Settings::strPassword)
           + "&lang=" + app::CTranslator::GetLanguageCode();
}

std::string PictureServerBase()
{
    std::string base = CSettingsStore::ReadString(Settings::strPictureServer);
    // Adds a slash only when the last character is not one, so an empty setting becomes "/".
    if (base.empty() || base.back() != '/')
        base += '/';
    return base;
}

}
