#pragma once

#include <string>

#include "app/SettingsTable.h"

namespace app {

// The lasting settings, by section and key, in the INI file
// $XDG_CONFIG_HOME/Velmora/<profile>.conf. Every operation opens the file, reads
// or writes one value and drops it again, so other processes see a change at once.
// A missing, unreadable or non-numeric value yields the default; a file of garbage
// never fails. Texts are 8-bit: bytes as the core holds them, stored so that every
// byte string (Latin-1 text, a file path's file-system bytes) reads back unchanged.
// Reading needs no Qt (CIniSettingsReader), so a program that only reads settings
// does not load it; writing goes through Qt's QSettings.
//
// Threads: reading and writing values is safe from any thread: a read parses the
// file afresh, a write works on a QSettings object of its own, and Qt allows
// distinct QSettings objects on the same file in several threads at once; of two
// writes of one key at the same time, one wins. The profile name is one unguarded
// process-wide text: SetProfileName belongs to start-up, before any other thread exists.
class CSettingsStore {
public:
    // The settings' second key level: the program file's base name, so copies of
    // the program under other names keep separate settings. Until start-up sets it,
    // it is taken from the running program file. An empty name, or one that is not
    // a plain file name, is ignored.
    static void SetProfileName(const std::string& profileName);
    // The base name of `programPath` without its extension, split as the original
    // platform splits a path: "/usr/bin/zandoro-saver" gives "zandoro-saver",
    // "ZandoroPV.scr" gives "ZandoroPV", "a.b.c" gives "a.b", and a name that is
    // all extension (".hidden") or a folder path gives "". The one rule for every
    // caller; an empty result leaves the profile name as it was.
    static std::string ProfileNameOf(const std::string& programPath);
    static std::string GetProfileName();
    // The maker's key, the first level: "Velmora".
    static std::string GetRegistryKey();
    // The file that holds this profile's settings.
    static std::string GetSettingsFilePath();

    static int GetProfileInt(const std::string& section, const std::string& key, int defaultValue);
    static std::string GetProfileString(const std::string& section, const std::string& key,
                                        const std::string& defaultValue);
    // True when the value was stored; the section is created on demand.
    static bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    static bool WriteProfileString(const std::string& section, const std::string& key,
                                   const std::string& value);

    // Table-driven reading and writing: the default comes from the table.
    static int ReadInt(const SettingDef& setting);
    static bool ReadFlag(const SettingDef& setting);
    static std::string ReadString(const SettingDef& setting);
    static bool Write(const SettingDef& setting, int value);
    static bool Write(const SettingDef& setting, const std::string& value);
};

}
