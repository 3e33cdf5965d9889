#pragma once

#include <string>

namespace online {

// Where the online requests go and who they say they are, built from the
// settings of section CContentServer each time they are asked for.

// The User-Agent value of every request: "User-Agent: Velmora/1.0 (" followed by
// the host of strMakerHomePage and ")".
std::string AgentString();
// The news feed: strContentServer, "/myPHP/mk_Zandoro.news.xml.php?lang=" and
// FeedLanguage().
std::string NewsUrl();
// "de" for a German user interface or when bCheckShowGermanNews is set, else "en".
std::string FeedLanguage();
// The picture list: strContentServer, "/myPHP/mk_Zandoro.img.xml.php?user=%s&pass=%s&lang=%s"
// with the list account (strUser, strPassword) as they are and the user's
// language code.
std::string PictureListUrl();
// The picture server's base address (strPictureServer), ending in "/".
std::string PictureServerBase();
// The host of an http or https address ("www.velmora.example"); "" when there is none.
std::string HostOf(const std::string& url);

}
