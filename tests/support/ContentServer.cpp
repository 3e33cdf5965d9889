/*
 * Starts the reference content server by running scripts/content-server.sh through popen, each
 * instance under its own numbered prefix below the test root. The constructor reads the base URL
 * from the first line the script prints. The destructor runs the script's stop with the same
 * prefix, and ConfigureSettings writes the URL into the settings store.
 */
#include "support/ContentServer.h"

#include <cstdio>
#include <stdexcept>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/TempDir.h"

namespace testsupport {

namespace {

int g_servers = 0;

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

}

ContentServer::ContentServer(const std::string& contentDir, const std::string& rate)
{
    // The process-wide counter gives each server its own prefix: the first is content-server1, the
    // second content-server2.
    m_prefix = TestRoot() + "/content-server" + std::to_string(++g_servers);
    std::string command = Quote(SourcePath("scripts/content-server.sh")) + " start --prefix " + Quote(m_prefix)
                          + " --content " + Quote(contentDir);
    if (!rate.empty())
        command += " --rate " + rate;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        throw std::runtime_error("cannot run scripts/content-server.sh");
    char line[256] = {};
    // Only the first line is read; when nothing arrives the URL stays empty, so the check below
    // throws.
    if (!std::fgets(line, sizeof line, out))
        line[0] = '\0';
    const int status = ::pclose(out);
    m_url = line;
    while (!m_url.empty() && (m_url.back() == '\n' || m_url.back() == '\r'))
        m_url.pop_back();
    // On failure the script's start.log under the prefix is put into the exception message.
    if (status != 0 || m_url.empty())
        throw std::runtime_error("the content server did not start: " + ReadFile(m_prefix + "/start.log"));
}

ContentServer::~ContentServer()
{
    const std::string command = Quote(SourcePath("scripts/content-server.sh")) + " stop --prefix " + Quote(m_prefix);
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "content server in %s did not stop cleanly\n", m_prefix.c_str());
}

void ContentServer::ConfigureSettings() const
{
    app::CSettingsStore::Write(app::Settings::strContentServer, m_url);
    app::CSettingsStore::Write(app::Settings::strPictureServer, m_url + "/bss/");
}

}
