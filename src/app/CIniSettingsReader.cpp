/*
 * Finds one value in INI text of the form that Qt's QSettings writes, without using Qt. Find reads
 * a whole file into memory and hands it to FindIn. FindIn walks logical lines from NextLine,
 * tracks the current section from "[...]" lines, and compares unescaped section and key names with
 * the wanted ones as UTF-16 units. For a matching key, UnescapedValue undoes quotes, C escapes and
 * commas, decoding the raw bytes through Utf8Decoder. ValueOf then turns the result and its shape
 * into a Value, mapping @-markers to bytes, text, Other or an empty text, and each later match
 * replaces the earlier one.
 */
#include "app/CIniSettingsReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace app {

namespace {

using Units = std::u16string;

constexpr char16_t kReplacement = 0xFFFD;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only called after IsHexDigit accepted c, so anything that is neither a digit nor a lowercase hex
// letter is taken as 'A' to 'F'.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// UTF-8 to UTF-16 in pieces, as Qt decodes a value: a sequence may continue in
// the next piece, one still incomplete at the end of the value is dropped, and
// every byte that does not start a well-formed sequence becomes U+FFFD.
class Utf8Decoder {
public:
    // New bytes are joined to any held back from the last call and decoded from the start; an
    // unconsumed tail stays in m_pending. Example: C3 and then A9 in two calls. The first call
    // stops at the break and keeps C3; the second decodes C3 A9 as (0x03 << 6) | 0x29 = U+00E9.
    void Append(std::string_view piece, Units& out)
    {
        m_pending.append(piece);
        const std::string_view bytes(m_pending);
        std::size_t i = 0;
        while (i < bytes.size()) {
            const unsigned char lead = static_cast<unsigned char>(bytes[i]);
            if (lead < 0x80) {
                out += static_cast<char16_t>(lead);
                ++i;
                continue;
            }
            int length = 0;
            char32_t code = 0;
            char32_t least = 0;
            // Leads C0, C1 and F5 to FF, and a lone continuation byte (80 to BF), keep length 0
            // and so always become U+FFFD.
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2, code = lead & 0x1F, least = 0x80;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3, code = lead & 0x0F, least = 0x800;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4, code = lead & 0x07, least = 0x10000;
            }
            // Only the bytes present are checked, so a truncated sequence whose bytes so far are
            // all continuations is told apart from a broken one.
            const std::size_t available = std::min(bytes.size() - i, static_cast<std::size_t>(length));
            bool wellFormed = length > 0;
            for (std::size_t k = 1; wellFormed && k < available; ++k) {
                const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
                wellFormed = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            // A sequence that is valid so far but incomplete stops decoding without being
            // consumed, and the erase below keeps it pending.
            if (wellFormed && available < static_cast<std::size_t>(length))
                break; // may go on in the next piece
            // This rejects overlong forms below `least` (E0 80 80 decodes to 0, which is under
            // 0x800), values above U+10FFFF, and encoded surrogates. On failure only the lead byte
            // is replaced, and decoding resumes at the next byte.
            wellFormed = wellFormed && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (!wellFormed) {
                out += kReplacement;
                ++i;
                continue;
            }
            // Code points above U+FFFF become a surrogate pair. For U+1F600, subtracting 0x10000
            // gives 0xF600, so the units are 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            if (code >= 0x10000) {
                out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                out += static_cast<char16_t>(code);
            }
            i += static_cast<std::size_t>(length);
        }
        // What remains afterwards is empty or the start of one incomplete sequence.
        m_pending.erase(0, i);
    }

    // Ends a text decoded as a whole: a sequence still incomplete becomes U+FFFD.
    void Finish(Units& out)
    {
        if (!m_pending.empty())
            out += kReplacement;
        m_pending.clear();
    }

private:
    // Bytes of a sequence that the previous Append left incomplete.
    std::string m_pending;
};

// A name's text, decoded as a whole.
void AppendUtf8(std::string_view bytes, Units& out)
{
    Utf8Decoder decoder;
    decoder.Append(bytes, out);
    decoder.Finish(out);
}

// Uses the standard 1 to 4 byte UTF-8 forms; callers never pass a lone surrogate value.
void AppendCodePoint(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A valid high and low surrogate pair joins into one code point: D83D DE00 gives 0x1F600, written
// as four bytes. Any unpaired surrogate becomes '?'.
std::string Utf8Of(const Units& units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendCodePoint(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += '?';
        } else {
            AppendCodePoint(unit, out);
        }
    }
    return out;
}

// A section or key name: %XX and %UXXXX escapes, '\' for '/', the rest UTF-8.
Units UnescapedName(std::string_view raw)
{
    Units name;
    std::size_t plain = 0;
    std::size_t i = 0;
    // Decodes the plain run from `plain` to `end` as a whole text. A sequence cut off by an escape
    // therefore becomes U+FFFD rather than joining with the escape.
    const auto flush = [&](std::size_t end) { AppendUtf8(raw.substr(plain, end - plain), name); };
    while (i < raw.size()) {
        if (raw[i] == '\\') {
            flush(i);
            name += u'/';
            plain = ++i;
            continue;
        }
        // %UXXXX needs all four hex digits and yields exactly one UTF-16 unit, so "%U00e9" gives
        // U+00E9.
        if (raw[i] == '%' && i + 5 < raw.size() && raw[i + 1] == 'U' && IsHexDigit(raw[i + 2]) &&
            IsHexDigit(raw[i + 3]) && IsHexDigit(raw[i + 4]) && IsHexDigit(raw[i + 5])) {
            flush(i);
            name += static_cast<char16_t>((HexValue(raw[i + 2]) << 12) | (HexValue(raw[i + 3]) << 8) |
                                          (HexValue(raw[i + 4]) << 4) | HexValue(raw[i + 5]));
            plain = i += 6;
            continue;
        }
        // %XX yields one unit from 0 to 0xFF, not a UTF-8 byte, so "%C3%A9" gives the two units
        // U+00C3 U+00A9. A '%' without two hex digits after it stays literal.
        if (raw[i] == '%' && i + 2 < raw.size() && IsHexDigit(raw[i + 1]) && IsHexDigit(raw[i + 2])) {
            flush(i);
            name += static_cast<char16_t>((HexValue(raw[i + 1]) << 4) | HexValue(raw[i + 2]));
            plain = i += 3;
            continue;
        }
        ++i;
    }
    flush(raw.size());
    return name;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// How the value text after '=' reads: one text, or a list (a comma outside
// quotes) of texts only, or a list with an item that starts with a marker ('@'
// but not "@@"), which reads as an empty text.
enum class ValueShape {
    Single,
    List,
    ListWithMarker,
};

// An item that starts with "@@" is an escaped '@', not a marker.
bool StartsWithMarker(const Units& item)
{
    return !item.empty() && item[0] == u'@' && (item.size() < 2 || item[1] != u'@');
}

// The value text after '=': quotes, escapes and commas. For a list, `text` is
// its last item.
ValueShape UnescapedValue(std::string_view raw, Units& text)
{
    // Each pair is an escape letter and the character it stands for; a match sets `known`.
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                           {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool hasMarker = false;
    bool inQuotes = false;
    Utf8Decoder decoder;
    // Set once a quote appears in the current item; the item's trailing blanks are then kept.
    bool quoted = false;
    std::size_t i = 0;
    std::size_t keep = 0; // characters before this index are never chopped as trailing blanks
    const auto skipBlanks = [&] {
        while (i < raw.size() && IsBlank(raw[i]))
            ++i;
    };
    const auto chopTrailingBlanks = [&] {
        while (text.size() > keep && (text.back() == u' ' || text.back() == u'\t'))
            text.pop_back();
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= raw.size())
                break;
            const char escaped = raw[i++];
            bool known = false;
            for (const auto& pair : kEscapes) {
                if (escaped == pair[0]) {
                    text += static_cast<char16_t>(pair[1]);
                    known = true;
                }
            }
            // \x takes every following hex digit and keeps the low 16 bits, so "\x41" gives 'A'.
            // An 'x' with no hex digit after it, or any unknown escape letter, adds nothing.
            if (!known && escaped == 'x' && i < raw.size() && IsHexDigit(raw[i])) {
                char16_t code = 0;
                while (i < raw.size() && IsHexDigit(raw[i]))
                    code = static_cast<char16_t>((code << 4) | HexValue(raw[i++]));
                text += code;
            } else if (!known && escaped >= '0' && escaped <= '7') {
                // Octal works the same way with every following octal digit, so "\101" gives 'A'.
                char16_t code = static_cast<char16_t>(escaped - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
                    code = static_cast<char16_t>((code << 3) | (raw[i++] - '0'));
                text += code;
            } else if (!known && (escaped == '\n' || escaped == '\r')) {
                // A backslash before a line break joins the lines. The break is skipped, together
                // with a following CR or LF of the other kind, and nothing is added.
                if (i < raw.size() && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != escaped)
                    ++i;
            }
            // Characters that come from escapes, such as "\t", must survive the chopping of
            // trailing blanks.
            keep = text.size();
            continue;
        }
        // Quotes only toggle quoting and are never kept; blanks right after a closing quote are
        // skipped.
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        // Example " a , b": the unquoted "a " is chopped to "a", the list flag is set, and
        // decoding goes on with "b", which `text` holds at the end.
        if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks();
            hasMarker = hasMarker || StartsWithMarker(text);
            isList = true;
            text.clear();
            keep = 0;
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        // The run starts one past i so that a comma inside quotes is taken as text. It stops at
        // the next backslash, quote or comma. The decoder is shared across runs, so a sequence
        // held pending continues into the next run.
        std::size_t end = i + 1;
        while (end < raw.size() && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',')
            ++end;
        decoder.Append(raw.substr(i, end - i), text);
        i = end;
    }
    // Trailing blanks of an unquoted last item are chopped. An incomplete sequence still pending
    // in the decoder is dropped, because Finish is never called here.
    if (!quoted)
        chopTrailingBlanks();
    if (!isList)
        return ValueShape::Single;
    // A marker in any item, not only the last one, selects ListWithMarker.
    return hasMarker || StartsWithMarker(text) ? ValueShape::ListWithMarker : ValueShape::List;
}

bool StartsWith(const Units& text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// The number of blank-separated parts between `prefixLength` and the closing
// parenthesis.
int PartCount(const Units& text, std::size_t prefixLength)
{
    int count = 0;
    bool inPart = false;
    // The loop stops before the last character, the closing parenthesis. For "@Size(3 4)" from
    // index 6 it sees "3 4", two runs of non-spaces, so the count is 2. Only spaces separate
    // parts, not tabs.
    for (std::size_t i = prefixLength; i + 1 < text.size(); ++i) {
        const bool blank = text[i] == u' ';
        count += !blank && !inPart ? 1 : 0;
        inPart = !blank;
    }
    return count;
}

// A List reads as Other, and a ListWithMarker as the default Value: an empty Text.
CIniSettingsReader::Value ValueOf(const Units& text, ValueShape shape)
{
    using Kind = CIniSettingsReader::Value::Kind;
    CIniSettingsReader::Value value;
    if (shape == ValueShape::List) {
        value.kind = Kind::Other;
        return value;
    }
    if (shape == ValueShape::ListWithMarker)
        return value;
    if (!text.empty() && text.back() == u')') {
        if (StartsWith(text, u"@ByteArray(")) {
            value.kind = Kind::Bytes;
            // Each unit between "@ByteArray(" (11 units) and the final ')' becomes one byte, and
            // units above 0xFF become '?'. For example, "@ByteArray(ab)" gives "ab".
            for (std::size_t i = 11; i + 1 < text.size(); ++i)
                value.bytes += text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
            return value;
        }
        if (StartsWith(text, u"@String(")) {
            // Drops "@String(" (8 units) and the final ')', which leaves size minus 9 units.
            value.bytes = Utf8Of(text.substr(8, text.size() - 9));
            return value;
        }
        if (StartsWith(text, u"@Variant(") || StartsWith(text, u"@DateTime(") || text == u"@Invalid()") {
            value.kind = Kind::Other;
            return value;
        }
        // A rectangle, size or point with the right number of parts is no text:
        // it reads as an empty one. Any other such text is a plain text.
        if ((StartsWith(text, u"@Rect(") && PartCount(text, 6) == 4) ||
            (StartsWith(text, u"@Size(") && PartCount(text, 6) == 2) ||
            (StartsWith(text, u"@Point(") && PartCount(text, 7) == 2))
            return value;
    }
    // A leading "@@" escapes '@', so "@@x" reads as "@x". Any other text is kept whole, including
    // a marker with the wrong part count such as "@Size(3)".
    value.bytes = Utf8Of(StartsWith(text, u"@@") ? text.substr(1) : text);
    return value;
}

// One logical line of the file: [start, end), with the first '=' at `equals`
// (npos when none). A backslash keeps the next character (a line feed too) in
// the line, and so do quotes; a ';' outside quotes ends the line, and the rest
// is a comment.
struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t equals = std::string_view::npos;
};

bool IsLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Skips whitespace and whole-line ';' comments, then scans to an unquoted line break or ';', and
// returns false at the end of the data. The line starts at a character that is neither whitespace
// nor ';', so it is never empty. `pos` is left at the line's end, so the next call skips a
// trailing ';' comment.
bool NextLine(std::string_view data, std::size_t& pos, Line& line)
{
    for (;;) {
        while (pos < data.size() && IsLineSpace(data[pos]))
            ++pos;
        if (pos >= data.size())
            return false;
        if (data[pos] != ';')
            break;
        while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
    }
    line = Line{pos, pos, std::string_view::npos};
    bool inQuotes = false;
    std::size_t i = pos;
    while (i < data.size()) {
        const char c = data[i];
        if (!inQuotes && (c == '\n' || c == '\r' || c == ';'))
            break;
        // The first '=' counts even inside quotes.
        if (c == '=' && line.equals == std::string_view::npos)
            line.equals = i;
        if (c == '"')
            inQuotes = !inQuotes;
        // A backslash swallows the next character, so an escaped line break, quote or ';' neither
        // ends the line nor toggles quoting. A CR LF or LF CR pair after the backslash counts as
        // one character.
        if (c == '\\' && i + 1 < data.size()) {
            const char next = data[++i];
            if (i + 1 < data.size() && ((next == '\n' && data[i + 1] == '\r') || (next == '\r' && data[i + 1] == '\n')))
                ++i;
        }
        ++i;
    }
    line.end = i;
    pos = i;
    return true;
}

// Each byte becomes a unit of the same value, so the caller's names are taken as Latin-1.
Units Latin1Units(const std::string& text)
{
    Units units;
    for (const char c : text)
        units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return units;
}

}

std::optional<CIniSettingsReader::Value> CIniSettingsReader::FindIn(const std::string& contents,
                                                                     const std::string& section,
                                                                     const std::string& key)
{
    std::string_view data(contents);
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    const Units wantedSection = Latin1Units(section);
    const Units wantedKey = Latin1Units(key);
    // This is empty until the first "[...]" line, so keys before any section belong to the empty
    // section.
    Units currentSection;
    std::optional<Value> found;
    std::size_t pos = 0;
    Line line;
    while (NextLine(data, pos, line)) {
        const std::string_view text = data.substr(line.start, line.end - line.start);
        // On a section line, the name runs to the first ']' or to the end of the line, and blanks
        // are trimmed from both ends.
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            std::string_view name = text.substr(1, (close == std::string_view::npos ? text.size() : close) - 1);
            while (!name.empty() && IsBlank(name.front()))
                name.remove_prefix(1);
            while (!name.empty() && IsBlank(name.back()))
                name.remove_suffix(1);
            currentSection = UnescapedName(name);
            // "[General]" names the same empty section as the keys before any section line.
            if (currentSection == u"General")
                currentSection.clear();
            continue;
        }
        if (line.equals == std::string_view::npos || currentSection != wantedSection)
            continue;
        std::size_t keyEnd = line.equals;
        // NextLine already skipped the leading whitespace, so only the blanks before '=' are
        // trimmed here.
        while (keyEnd > line.start && IsBlank(data[keyEnd - 1]))
            --keyEnd;
        if (UnescapedName(data.substr(line.start, keyEnd - line.start)) != wantedKey)
            continue;
        Units value;
        const ValueShape shape = UnescapedValue(data.substr(line.equals + 1, line.end - line.equals - 1), value);
        // Later matches overwrite earlier ones, so the last equal key wins.
        found = ValueOf(value, shape);
    }
    return found;
}

std::optional<CIniSettingsReader::Value> CIniSettingsReader::Find(const std::string& path,
                                                                  const std::string& section,
                                                                  const std::string& key)
{
    // O_CLOEXEC keeps the descriptor from being inherited across exec.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::string contents;
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 means end of file. The descriptor is closed both at end of file and on a
        // read error.
        if (count <= 0) {
            close(file);
            if (count < 0)
                return std::nullopt;
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return FindIn(contents, section, key);
}

}
