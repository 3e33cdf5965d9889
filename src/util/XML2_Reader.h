#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "util/XML2_Element.h"

namespace util::xml {

// Builds an XML2_Element tree with the expat parser. Names, values and text are
// handed back as single-byte ISO-8859-1: every character up to U+00FF becomes its
// byte, any other character in a value or text becomes "?"; a document with such a
// character in a name is refused. So a value written by XML2_Writer reads back with
// the same bytes, whatever they are, and every tree read can be written again.
//
// Hostile input ends in XML2_Exception, never in a crash or unbounded memory:
// nesting deeper than kMaxDepth, a document larger than kMaxDocumentBytes or a
// tree that would hold more than kMaxTreeBytes is refused, and expat's protection
// against entity-expansion attacks stays on. No tree is returned and nothing stays
// allocated after a failure. One parse at a time per reader; readers on different
// threads do not interact.
class XML2_Reader {
public:
    static constexpr int kMaxDepth = 1000;
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxTreeBytes = std::size_t{256} << 20;
    // parseFile hands the file to the parser in pieces of this size.
    static constexpr std::size_t kPieceSize = 65536;

    // The tree of the `length` bytes at `buffer`; the caller owns the root. Throws
    // XML2_Exception "<error> - Buffer at Line: <l> Column: <c>" when malformed.
    std::unique_ptr<XML2_Element> parse(const char* buffer, std::size_t length);
    // The tree of the file at `path`. Throws FileNotFoundException (message: the
    // path) when it cannot be opened, IOException "Could not read from file <path>"
    // when it is not a regular file (a folder, FIFO, device or socket is refused at
    // once, never waited for) or reading fails, XML2_Exception "<error> (<path> at
    // <line>:<column>)" when malformed.
    std::unique_ptr<XML2_Element> parseFile(const std::string& path);
};

}
