#pragma once

namespace database {

// The one limit in force on the image database, chosen from the settings of
// section CPropertyPageImages: none unless bCheckDatabaseRestricted is set; then
// the first whose flag is set of age (bCheckDeleteImagesOlderThan), size
// (bCheckDownloadImagesMaxMB) and count (bCheckDownloadImagesMax); none when no
// flag is set. Read afresh at every call, never cached.
struct DatabaseLimit {
    enum class Kind {
        None,
        Age,   // value: days; at least ten pictures always stay
        Size,  // value: bytes (the setting's megabytes times 1,048,576)
        Count, // value: pictures
    };

    Kind kind = Kind::None;
    long long value = 0;

    // A stored number below the lowest value the settings editor offers (7 days,
    // 1 megabyte, 1 picture) is raised to it: such a number can only come from a
    // damaged settings file and would otherwise delete every picture.
    static DatabaseLimit FromSettings();

    // The values FromSettings reads, as the settings editor holds them before they
    // are stored.
    struct Choice {
        bool restricted = false;
        bool age = false;
        long long days = 0;
        bool size = false;
        long long megabytes = 0;
        bool count = false;
        long long pictures = 0;
    };
    // The limit of `choice` by the rules of FromSettings, low numbers raised alike.
    static DatabaseLimit FromChoice(const Choice& choice);

    static DatabaseLimit None() { return {}; }
    static DatabaseLimit Age(long long days) { return {Kind::Age, days}; }
    static DatabaseLimit SizeMegabytes(long long megabytes) { return {Kind::Size, megabytes * 1048576}; }
    static DatabaseLimit Count(long long pictures) { return {Kind::Count, pictures}; }
};

}
