/*
 * Tests the settings store against real files. Each test points the store at a profile named after
 * itself, and then checks the defaults, where keys land in the file, malformed and unreadable
 * files, the rules for profile names, texts kept byte for byte and round trips with a separate
 * probe process. Files written by hand go to the path that GetSettingsFilePath returns for the
 * current profile. The last test compares each integer and text the store reads with what
 * QSettings' own INI reader yields for the same file.
 */
#include <filesystem>
#include <string>

#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/TempDir.h"

using app::CSettingsStore;
using app::SettingDef;
using app::SettingKind;
namespace Settings = app::Settings;

namespace {

// Each test writes its own profile, so tests never see each other's values.
class SettingsStoreTest : public testing::Test {
protected:
    // The running test's name gives each test its own file. Removing that file first keeps values
    // from an earlier run out of the checks for defaults and for absent files.
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_profile = std::string("test-") + info->name();
        CSettingsStore::SetProfileName(m_profile);
        std::filesystem::remove(File());
        // Tests that write the file by hand need its folder.
        std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
    }

    // The path follows the profile currently set, so after SetProfileName it names the new
    // profile's file.
    std::string File() const { return CSettingsStore::GetSettingsFilePath(); }

    // Runs the probe program with the test's profile; its output without the line feed.
    std::string Probe(const QStringList& arguments, int* exitCode = nullptr) const
    {
        QProcess process;
        // The profile goes first because the probe takes it as its first argument, before the
        // operation, the section, the key and the value.
        process.start(QStringLiteral(ZANDORO_SETTINGS_PROBE), QStringList{QString::fromStdString(m_profile)} + arguments);
        // A timeout of -1 means no timeout, so a probe that never exits holds up the test.
        EXPECT_TRUE(process.waitForFinished(-1));
        if (exitCode)
            *exitCode = process.exitCode();
        // Trimming drops the line feed the probe prints after each value. Decimal and hex output
        // contain no blanks of their own, so nothing else is lost.
        return process.readAllStandardOutput().trimmed().toStdString();
    }

    std::string m_profile;
};

// Lower-case hex of the raw bytes, the form the probe decodes for write-string, so NULs and high
// bytes survive the command line.
QString Hex(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex());
}

std::string FromHex(const std::string& hex)
{
    // Turns the probe's hex output back into raw bytes, so it can be compared with the text that
    // was written.
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

}

TEST_F(SettingsStoreTest, FreshUserSeesEveryDefaultOfTheTable)
{
    int count = 0;
    const SettingDef* const* all = Settings::All(&count);
    // More than 30 entries guards against an empty or cut table, which would let the loop below
    // pass without checking anything.
    ASSERT_GT(count, 30);
    for (int i = 0; i < count; ++i) {
        const SettingDef& setting = *all[i];
        // Text settings are checked against their text default. Every other kind, flags included,
        // is read as a number against its integer default.
        if (setting.kind == SettingKind::Text)
            EXPECT_EQ(CSettingsStore::ReadString(setting), setting.textDefault()) << setting.key;
        else
            EXPECT_EQ(CSettingsStore::ReadInt(setting), setting.intDefault()) << setting.key;
    }
    // These checks pin a few defaults by value, so a changed entry in the table is caught even
    // though the loop above compares the table with itself.
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iDisplayPeriod), 15);
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iIdexOfNextFile), -1);
    EXPECT_EQ(CSettingsStore::ReadString(Settings::PictureLastUpdate), "1/25/1996 8:30:00");
    EXPECT_EQ(CSettingsStore::ReadString(Settings::DatabaseFolderPath),
              app::AppContext::DefaultDatabaseFolderPath());
    EXPECT_TRUE(CSettingsStore::ReadFlag(Settings::bCheckRandomOrder));
    EXPECT_FALSE(CSettingsStore::ReadFlag(Settings::bShowTicker));
    EXPECT_FALSE(std::filesystem::exists(File())) << "reading must not create the file";
}

TEST_F(SettingsStoreTest, KeysAreStoredAsNamedBelowTheMaker)
{
    EXPECT_TRUE(CSettingsStore::Write(Settings::iDowloadImagesMaxMB, 7));
    EXPECT_TRUE(CSettingsStore::Write(Settings::iIdexOfNextFile, 3));
    // The expected path is built from XDG_CONFIG_HOME, so the environment running the tests has to
    // set that variable.
    const std::string expectedFile = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Velmora/" + m_profile + ".conf";
    EXPECT_EQ(File(), expectedFile);
    const std::string text = testsupport::ReadFile(File());
    // Each key has to follow its section header directly, which shows that section names are
    // written exactly as given.
    EXPECT_NE(text.find("[CPropertyPageImages]\niDowloadImagesMaxMB=7"), std::string::npos) << text;
    EXPECT_NE(text.find("[CZandoroPV]\niIdexOfNextFile=3"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, ValuesThatAreNotNumbersYieldTheDefault)
{
    // Each key tries one way a stored value can fail to be a whole int.
    testsupport::WriteFile(File(), "[S]\n"
                                   "word=abc\n"
                                   "blank=\n"
                                   "trailing=12abc\n"
                                   "spaces=\" 42 \"\n"
                                   "negative=-5\n"
                                   "huge=99999999999\n"
                                   "list=1, 2\n"
                                   "hex=0x10\n"
                                   "ok=301\n");
    struct Case {
        const char* key;
        int expected;
    };
    // Worked cases: "12abc" has trailing letters and gives 9. A quoted " 42 " is trimmed and gives
    // 42. 99999999999 overflows an int, "1, 2" reads as a list and "0x10" is not decimal, so each
    // gives the default 9.
    const Case cases[] = {
        {"word", 9},  {"blank", 9}, {"trailing", 9}, {"spaces", 42}, {"negative", -5},
        {"huge", 9},  {"list", 9},  {"hex", 9},      {"ok", 301},    {"missing", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSettingsStore::GetProfileInt("S", c.key, 9), c.expected) << c.key;
    EXPECT_EQ(CSettingsStore::GetProfileInt("NoSection", "ok", 9), 9);
    // A list has no text form either, so it falls back to the default string, while a plain word
    // comes back as its text.
    EXPECT_EQ(CSettingsStore::GetProfileString("S", "list", "def"), "def");
    EXPECT_EQ(CSettingsStore::GetProfileString("S", "word", "def"), "abc");
}

TEST_F(SettingsStoreTest, GarbageFileNeverFails)
{
    std::string binary;
    // 4096 bytes of mixed values, many of them not text, so the file is unlike any INI input.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    // The files are binary data, a section header without its closing bracket, stray markers and
    // escapes, a long run of brackets, a serialized variant, and a byte-order mark with CRLF line
    // ends.
    const std::string files[] = {
        binary,
        std::string("[CPropertyPageScreenZandoroPV\niDisplayPeriod=20\n"),
        std::string("=====\n[]\n=\n[[[\n\\\\\\\n\"unterminated\n@Invalid(\n@Variant(\\0\\0\\0\\x7f)\n"),
        std::string(100000, '['),
        std::string("[CPropertyPageScreenZandoroPV]\niDisplayPeriod=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x14)\n"),
        std::string("\xEF\xBB\xBF[CPropertyPageScreenZandoroPV]\r\niDisplayPeriod=25\r\n"),
    };
    for (const std::string& contents : files) {
        testsupport::WriteFile(File(), contents);
        const int period = CSettingsStore::ReadInt(Settings::iDisplayPeriod);
        // Only the default 15 or the written 20 or 25 may come back. Whether the damaged header or
        // the variant value counts is left open; the point is that no other number appears.
        EXPECT_TRUE(period == 15 || period == 20 || period == 25) << period;
        // The result is unused; the read only has to return on every file.
        CSettingsStore::ReadString(Settings::DatabaseFolderPath);
    }
}

TEST_F(SettingsStoreTest, UnreadableFileYieldsDefaultsAndWritesFail)
{
    // A directory in place of the file makes it unreadable. Reads must then yield the defaults,
    // and writes must report failure.
    std::filesystem::create_directories(File());
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iDisplayPeriod), 15);
    EXPECT_EQ(CSettingsStore::ReadString(Settings::TickerLastUpdate), "1/25/1996 8:30:00");
    EXPECT_FALSE(CSettingsStore::Write(Settings::iDisplayPeriod, 20));
    EXPECT_FALSE(CSettingsStore::Write(Settings::TickerLastUpdate, std::string("x")));
    // Removing the now empty directory lets later runs create the file normally.
    std::filesystem::remove(File());
}

TEST_F(SettingsStoreTest, ProfileNameIsTheProgramFileBaseName)
{
    struct Case {
        const char* path;
        const char* profile;
    };
    // Only the last extension is dropped ("a.b.c" becomes "a.b"), a dot in a folder name does not
    // count, and a trailing slash leaves an empty name.
    const Case cases[] = {
        {"/usr/bin/zandoro-saver", "zandoro-saver"},
        {"/opt/saver/ZandoroPV.scr", "ZandoroPV"},
        {"/opt/x.d/saver", "saver"},
        {"/opt/saver/a.b.c", "a.b"},
        {"zandoro", "zandoro"},
        {"/opt/.hidden", ""}, // all extension, as the original platform splits it
        {"/opt/saver/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSettingsStore::ProfileNameOf(c.path), c.profile) << c.path;

    // Empty names, dot names and names containing a slash are refused, and the profile set by
    // SetUp stays in force.
    for (const char* refused : {"", "../escape", ".", "..", "a/b"}) {
        CSettingsStore::SetProfileName(refused);
        EXPECT_EQ(CSettingsStore::GetProfileName(), m_profile) << refused;
    }
    // A renamed program starts from defaults.
    EXPECT_TRUE(CSettingsStore::Write(Settings::iDisplayPeriod, 60));
    // Another profile name means another file, so the 60 written above is not seen until the name
    // is switched back.
    CSettingsStore::SetProfileName(m_profile + "-renamed");
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iDisplayPeriod), 15);
    CSettingsStore::SetProfileName(m_profile);
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iDisplayPeriod), 60);
}

TEST_F(SettingsStoreTest, TextsKeepEveryByte)
{
    // Every byte value from 1 to 255. A NUL is covered by the nine-byte case below, whose explicit
    // length keeps its embedded NULs.
    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes += static_cast<char>(b);
    const std::string texts[] = {
        "1/25/1996 8:30:00",
        "/home/u/Bilder/M\xC3\xBCller",
        "Sch\xFCtz",
        "a, b; c = d # e",
        "@at start",
        "  blanks  ",
        "line\nbreak",
        allBytes,
        // A NUL makes Qt store the text as @String(...).
        std::string("c)\0\0\0cafa", 9),
        "",
    };
    for (const std::string& text : texts) {
        // Each text is written once, then read back both here and by the probe, whose hex output
        // FromHex restores to bytes.
        EXPECT_TRUE(CSettingsStore::WriteProfileString("S", "text", text));
        EXPECT_EQ(CSettingsStore::GetProfileString("S", "text", "default"), text);
        EXPECT_EQ(FromHex(Probe({"read-string", "S", "text", ""})), text) << "second process";
    }
}

TEST_F(SettingsStoreTest, RoundTripsAcrossProcesses)
{
    // This process writes, the probe reads.
    EXPECT_TRUE(CSettingsStore::Write(Settings::iDisplayPeriod, 120));
    EXPECT_TRUE(CSettingsStore::Write(Settings::bShowTicker, 1));
    EXPECT_TRUE(CSettingsStore::Write(Settings::DatabaseFolderPath, std::string("/pics/\xC3\x84rger")));
    // The probe addresses settings by raw section and key, so these lines also pin the section
    // each setting is stored under.
    EXPECT_EQ(Probe({"read-int", "CPropertyPageScreenZandoroPV", "iDisplayPeriod", "15"}), "120");
    EXPECT_EQ(Probe({"read-int", "CPropertyPageTicker", "bShowTicker", "0"}), "1");
    EXPECT_EQ(FromHex(Probe({"read-string", "CZandoroPVApp", "DatabaseFolderPath", ""})), "/pics/\xC3\x84rger");
    // A key that is absent yields the default given on the probe's command line.
    EXPECT_EQ(Probe({"read-int", "CPropertyPageScreenZandoroPV", "missing", "-3"}), "-3");

    // The probe writes, this process reads: the change shows at once.
    int exitCode = -1;
    // The lowest int must survive a round trip through the file's decimal text.
    Probe({"write-int", "CPropertyPageScreenZandoroPV", "iDisplayPeriod", "-2147483648"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::iDisplayPeriod), -2147483648);
    Probe({"write-string", "CTicker", "strLastUpdate", Hex("12/31/2026 23:59:59")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(CSettingsStore::ReadString(Settings::TickerLastUpdate), "12/31/2026 23:59:59");
    // A lone high byte that is not valid UTF-8 has to come back unchanged.
    Probe({"write-string", "CZandoroPVApp", "DatabaseFolderPath", Hex("/pics/Sch\xFCtz")}, &exitCode);
    EXPECT_EQ(CSettingsStore::ReadString(Settings::DatabaseFolderPath), "/pics/Sch\xFCtz");
    // Other values of the file survive another process's write.
    EXPECT_EQ(CSettingsStore::ReadInt(Settings::bShowTicker), 1);
}

namespace {

// What the store returned when it read through Qt's own INI reader: the
// reference for reading a file without Qt.
struct QtReading {
    // Starts at 9 when the value is absent or not a number, matching the default the test passes
    // to GetProfileInt.
    int number;
    // Starts as "def" to match the default the test passes to GetProfileString.
    std::string text;
};

QtReading ReadWithQt(const std::string& file, const QString& keyPath)
{
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    const QVariant value = settings.value(keyPath);
    QtReading reading{9, "def"};
    if (!value.isValid())
        return reading;
    bool ok = false;
    // Qt's number is the value's text, trimmed and parsed as a decimal int. When that parse fails,
    // the 9 stays.
    const int number = value.toString().trimmed().toInt(&ok);
    if (ok)
        reading.number = number;
    // A byte array yields its raw bytes, and a string list keeps "def", since the store gives the
    // default for lists. Any other value is taken as UTF-8 text.
    if (value.typeId() == QMetaType::QByteArray)
        reading.text = value.toByteArray().toStdString();
    else if (value.typeId() != QMetaType::QStringList)
        reading.text = value.toString().toUtf8().toStdString();
    return reading;
}

}

// Hand-edited and unusual files read as Qt's INI reader reads them, byte for byte.
TEST_F(SettingsStoreTest, ReadsEveryFileAsQtDoes)
{
    // Every case stores its value as k under [S], unless the case itself moves, damages or renames
    // the section or the key.
    const std::string files[] = {
        // numbers
        "[S]\nk=5\n", "[S]\nk= 42 \n", "[S]\nk=\"  7  \"\n", "[S]\nk=+3\n", "[S]\nk=-0\n", "[S]\nk=+-3\n",
        "[S]\nk=12abc\n", "[S]\nk=2147483648\n", "[S]\nk=-2147483648\n", "[S]\nk=@ByteArray( 12)\n",
        // lists, quotes and comments
        "[S]\nk=1,2\n", "[S]\nk=\"1,2\"\n", "[S]\nk=a\\,b\n", "[S]\nk=\"a;b\"\n", "[S]\nk=a;comment\n",
        "[S]\nk=\"quoted\" tail\n", "[S]\nk= \"a\" \"b\" \n", "[S]\nk=a\"b\"c\n", "[S]\nk=\"abc\n",
        "[S]\nk=\"a\nb\"\n", "[S]\nk=\"a\nk=5\n",
        "[S]\nk=\n", "[S]\nk=\"\"\n", "[S]\nk=\" a \"\n", "[S]\nk=a=b\n", "[S]\nk=a, \n",
        "[S]\n;k=1\nk=2\n", "[S]\n  ;k=1\n", "[S]\n#k=1\nk=3\n",
        // escapes
        "[S]\nk=\\x41\\x42\n", "[S]\nk=\\101x\n", "[S]\nk=\\x4g\n", "[S]\nk=a\\tb\\n\n", "[S]\nk=\\q\\?\\'\n",
        "[S]\nk=\\xc3\\xa9\n", "[S]\nk=\\x20ac\n", "[S]\nk=\\xd83d\\xde00\n", "[S]\nk=\\xd800\n", "[S]\nk=x\\\n",
        "[S]\nk=ab\\\ncd\n", "[S]\nk=ab\\\r\ncd\n", "[S]\nk=a\\;b\n",
        // byte arrays and markers
        "[S]\nk=@ByteArray(\\xff\\0a)\n", "[S]\nk=@ByteArray(\\x100)\n", "[S]\nk=@ByteArray(abc\n", "[S]\nk=@@x\n",
        "[S]\nk=@@ByteArray(x)\n", "[S]\nk=@Invalid()\n", "[S]\nk=@other(1)\n", "[S]\nk=@ByteArray(a,b)\n",
        "[S]\nk=@String(ab\\0c)\n", "[S]\nk=@String(12)\n", "[S]\nk=@String(x\n", "[S]\nk=@Rect(1 2 3 4)\n",
        "[S]\nk=@Size(1 2)\n", "[S]\nk=@Point(1 2)\n", "[S]\nk=@Rect(x)\n", "[S]\nk=@Size(1 2 3)\n",
        "[S]\nk=@DateTime(x)\n", "[S]\nk=@Variant(x)\n",
        "[S]\nk=@x,1\n", "[S]\nk=@@x,1\n", "[S]\nk=1,@ByteArray(x)\n", "[S]\nk=1,@\n",
        // text encodings
        "[S]\nk=M\xC3\xBCller\n", "[S]\nk=M\xFCller\n", "[S]\nk=\xE2\x82\n", "[S]\nk=\xF0\x9F\x98\x80\n",
        "[S]\nk=\xED\xA0\x80\n", "[S]\nk=\xC0\xAF\n", "[S]\nk=\xE2\x82\\t\xAC\n", "[S]\nk=\xE2\n",
        // sections and keys
        "[S]\nk=1\nk=2\n", "[S]\nk=1\n[T]\nk=3\n[S]\nk=4\n", "[S]\nk  = 5\n", "[S]  trailing\nk=6\n",
        "[S]\n%6B=7\n", "[%53]\nk=8\n", "[S]\ngarbage\nk=9\n", "[S\nk=10\n", "[s]\nk=11\n", "[S]\nK=12\n",
        "[ S ]\nk=13\n", "[S]\n k=14\n", "[S]\r\nk=15\r\n", "\xEF\xBB\xBF[S]\nk=16\n", "k=17\n[S]\n",
        "[S]\rk=18\r", "[S]\nk\t=19\n", "[S]\nk=\"a\\\"b\"\n", "[S]\n[T]k=20\n", "[S]\nk=21\\",
        "[General]\nk=22\n", "[S]\n\"k\"=23\n",
        "[S]\nk\xE0=24\n", "[S\xE0]\nk=25\n", "[S]\nk\xE2\x82=26\n",
    };
    int index = 0;
    for (const std::string& contents : files) {
        // A profile of its own per file: Qt keeps files it read in a cache.
        CSettingsStore::SetProfileName(m_profile + "-" + std::to_string(index++));
        testsupport::WriteFile(File(), contents);
        const QtReading qt = ReadWithQt(File(), QStringLiteral("S/k"));
        // PrintToString escapes control and high bytes, so a failing case shows the file contents
        // in readable form.
        EXPECT_EQ(CSettingsStore::GetProfileInt("S", "k", 9), qt.number) << testing::PrintToString(contents);
        EXPECT_EQ(CSettingsStore::GetProfileString("S", "k", "def"), qt.text) << testing::PrintToString(contents);
        // Removing the file leaves none of the many per-case profiles behind.
        std::filesystem::remove(File());
    }
}
