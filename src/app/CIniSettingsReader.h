#pragma once

#include <optional>
#include <string>

namespace app {

// Reads values of a settings file in the INI format that Qt's QSettings writes,
// without Qt: the programs that only read settings (zandoro-tool's image and
// catalogue commands) start without loading Qt, whose libraries take several
// times as long to load as the whole command. The saver reads through this class
// too, so every program reads a file the same way; writing stays with QSettings.
//
// The file's syntax as QSettings reads it: "[section]" lines, "key=value" lines,
// ';' comments (a whole line, or the rest of a line outside quotes), a backslash
// that escapes the next character (a line feed included), section and key names
// with %XX and %UXXXX escapes, values with quotes, C escapes (\n, \x41, \101),
// commas that make a list, and the markers @ByteArray(...), @String(...),
// @Invalid(), @@, @Variant(...), @DateTime(...), @Rect(...), @Size(...) and
// @Point(...). Of two equal keys in one section the last counts.
class CIniSettingsReader {
public:
    struct Value {
        enum class Kind {
            Text,  // a text; `bytes` is its UTF-8
            Bytes, // @ByteArray(...): `bytes` holds exactly the stored bytes
            Other, // a list of texts, @Invalid(), @Variant(...) or @DateTime(...): no text, no number
                   // (a list with an item that starts with '@' reads as an empty Text)
        };
        Kind kind = Kind::Text;
        std::string bytes;
    };

    // The value of `key` in `section` of the file `path`; nullopt when the file,
    // the section or the key is missing or the file cannot be read. Any bytes are
    // accepted: a file of garbage yields values or nothing, never a failure.
    static std::optional<Value> Find(const std::string& path, const std::string& section,
                                     const std::string& key);

    // Same, on the file's contents.
    static std::optional<Value> FindIn(const std::string& contents, const std::string& section,
                                       const std::string& key);
};

}
