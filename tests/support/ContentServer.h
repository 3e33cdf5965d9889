#pragma once

#include <string>

namespace testsupport {

// The reference content server (scripts/content-server.sh: nginx on 127.0.0.1 at
// a free port) serving `contentDir`, with its prefix in a folder of its own.
// Stopped by its pid when the object goes.
class ContentServer {
public:
    // `rate`: nginx limit_rate per connection ("" for none). Throws
    // std::runtime_error when the server does not start.
    explicit ContentServer(const std::string& contentDir, const std::string& rate = "");
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // http://127.0.0.1:PORT
    const std::string& BaseUrl() const { return m_url; }
    // Points this process's settings at the server: strContentServer and
    // strPictureServer (BaseUrl() + "/bss/").
    void ConfigureSettings() const;

private:
    std::string m_prefix;
    std::string m_url;
};

}
