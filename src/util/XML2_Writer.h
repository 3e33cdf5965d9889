#pragma once

#include <ostream>
#include <string>

#include "util/XML2_Element.h"

namespace util::xml {

// Writes a tree as an ISO-8859-1 document on a single line: the declaration, a line
// feed, then the root with no whitespace of its own. Attributes come in the byte
// order of their names. Values and text are written as their bytes, with "&", "<",
// ">" and '"' as entity references, and tab, line feed and carriage return in
// values (and carriage return in text) as character references, so the reader gives
// back the same bytes. Control bytes that XML 1.0 cannot carry at all are written
// as "?". Names are written as they stand. Deep trees are written without recursion.
class XML2_Writer {
public:
    // `stream` may be nullptr; it must outlive the writer. Not owned.
    explicit XML2_Writer(std::ostream* stream);
    virtual ~XML2_Writer();
    XML2_Writer(const XML2_Writer&) = delete;
    XML2_Writer& operator=(const XML2_Writer&) = delete;

    // The declaration "<?xml version="1.0" encoding="ISO-8859-1"?>", a line feed and
    // the root with its subtree; nothing follows. Throws IOException "Could not write
    // to stream." without a stream, or when the stream reports an error after the
    // document was flushed.
    void writeDocument(const XML2_Element& root);
    // One element with its subtree. `depth` is the nesting level, passed on for
    // symmetry; it adds no indentation. Throws as writeDocument.
    void writeElement(int depth, const XML2_Element& element);

protected:
    // Replaces the stream (used by XML2_FileWriter once its file is open).
    void setStream(std::ostream* stream) { m_stream = stream; }
    // The message of a write failure.
    virtual std::string failureMessage() const;

private:
    std::ostream& requireStream() const;
    void checkStream() const;

    std::ostream* m_stream;
};

}
