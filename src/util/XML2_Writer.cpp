#include "util/XML2_Writer.h"

#include <utility>
#include <vector>

#include "util/Exception.h"

namespace util::xml {

namespace {

enum class Context {
    AttributeValue,
    Text,
};

// XML 1.0 section 2.2: of the bytes below 0x20 only tab, line feed and carriage
// return are characters a document may hold, even as character references.
bool IsForbiddenControl(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Section 3.3.3: a literal tab or line break in an attribute value is normalised
// to a blank, and section 2.11: a literal carriage return becomes a line feed.
// Character references keep them.
void AppendEscaped(std::string& out, const std::string& value, Context context)
{
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\r': out += "&#13;"; continue;
        case '\t':
            out += context == Context::AttributeValue ? "&#9;" : "\t";
            continue;
        case '\n':
            out += context == Context::AttributeValue ? "&#10;" : "\n";
            continue;
        default:
            break;
        }
        out += IsForbiddenControl(byte) ? '?' : c;
    }
}

void AppendStartTag(std::string& out, const XML2_Element& element)
{
    out += '<';
    out += element.getName();
    for (const XML2_Attribute& attribute : element.attributes()) {
        out += ' ';
        out += attribute.getName();
        out += "=\"";
        AppendEscaped(out, attribute.getValue(), Context::AttributeValue);
        out += '"';
    }
}

void AppendEndTag(std::string& out, const XML2_Element& element)
{
    AppendEscaped(out, element.getText(), Context::Text);
    out += "</";
    out += element.getName();
    out += '>';
}

// Buffered pieces go to the stream in blocks of this size.
constexpr std::size_t kFlushSize = 65536;

}

XML2_Writer::XML2_Writer(std::ostream* stream) : m_stream(stream)
{
}

XML2_Writer::~XML2_Writer() = default;

std::string XML2_Writer::failureMessage() const
{
    return "Could not write to stream.";
}

std::ostream& XML2_Writer::requireStream() const
{
    if (!m_stream)
        throw IOException(failureMessage());
    return *m_stream;
}

void XML2_Writer::checkStream() const
{
    if (!m_stream->flush())
        throw IOException(failureMessage());
}

void XML2_Writer::writeDocument(const XML2_Element& root)
{
    requireStream() << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    writeElement(0, root);
}

void XML2_Writer::writeElement(int depth, const XML2_Element& element)
{
    (void)depth;
    std::ostream& stream = requireStream();
    std::string out;
    auto flushIfFull = [&] {
        if (out.size() < kFlushSize)
            return;
        stream.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };

    // Each open element with the index of the next child to write.
    std::vector<std::pair<const XML2_Element*, int>> open;
    auto begin = [&](const XML2_Element& current) {
        AppendStartTag(out, current);
        if (current.getChildCount() > 0) {
            out += '>';
            open.emplace_back(&current, 0);
        } else if (!current.getText().empty()) {
            out += '>';
            AppendEndTag(out, current);
        } else {
            out += "/>";
        }
        flushIfFull();
    };

    begin(element);
    while (!open.empty()) {
        auto& [current, next] = open.back();
        if (next < current->getChildCount()) {
            const XML2_Element* child = current->getChild(next++);
            begin(*child);
            continue;
        }
        AppendEndTag(out, *current);
        open.pop_back();
        flushIfFull();
    }
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    checkStream();
}

}
