#include <string>

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/OpenUrl.h"
#include "support/TestApplication.h"

namespace {

const char* const kSchemes[] = {"http", "https", "file", "ftp", "javascript"};

// Stands in for the desktop's opener of every scheme a hostile feed may use, so
// the test sees what would have been opened and nothing is opened for real.
class Opener : public QObject {
    Q_OBJECT

public:
    Opener()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~Opener() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        app::CSettingsStore::Write(app::Settings::strHomePage, "http://home.example/");
    }
    void TearDown() override { app::CSettingsStore::Write(app::Settings::strHomePage, "http://www.zandoro.example/"); }
};

}

// The feed comes over plain HTTP: its link opens only as an http or https
// address; anything else opens the home page.
TEST_F(OpenUrlTest, OnlyWebLinksOpenElseTheHomePage)
{
    struct Case {
        const char* link;
        const char* opened;
    };
    const Case cases[] = {
        {"http://news.example/a?b=1", "http://news.example/a?b=1"},
        {"HTTPS://news.example/x", "https://news.example/x"},
        {"file:///etc/passwd", "http://home.example/"},
        {"/usr/share/applications/evil.desktop", "http://home.example/"},
        {"ftp://files.example/x", "http://home.example/"},
        {"javascript:alert(1)", "http://home.example/"},
        {"news.example/a", "http://home.example/"},
        {"http:///no-host", "http://home.example/"},
        {"", "http://home.example/"},
    };
    for (const Case& c : cases) {
        Opener opener;
        EXPECT_TRUE(platform::OpenUrl(c.link)) << c.link;
        EXPECT_EQ(opener.opened.join(' ').toStdString(), c.opened) << c.link;
    }
}

TEST_F(OpenUrlTest, HomePageFollowsTheSameRule)
{
    app::CSettingsStore::Write(app::Settings::strHomePage, "file:///etc/passwd");
    Opener opener;
    EXPECT_FALSE(platform::OpenUrl("/etc/shadow"));
    EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(' ').toStdString();
}

#include "OpenUrlTest.moc"
