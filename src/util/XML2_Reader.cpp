#include "util/XML2_Reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include <expat.h>

#include "util/Exception.h"
#include "util/Latin1.h"
#include "util/XML2_Exception.h"

namespace util::xml {

namespace {

// Rough cost of one node in memory, so the tree budget also counts documents of
// many tiny elements.
constexpr std::size_t kNodeCost = 128;

// expat reports every character as UTF-8 whatever the document's encoding (XML
// 1.0 section 4.3.3); the core holds ISO-8859-1.
std::string ToLatin1(const XML_Char* text, std::size_t length)
{
    return Latin1FromUtf8(std::string_view(text, length));
}

std::string ToLatin1(const XML_Char* text)
{
    return Latin1FromUtf8(text);
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The state of one parse. expat calls C functions, so nothing may be thrown through
// it: the handlers record their own failure and stop the parser instead.
class ParseContext {
public:
    ParseContext() : m_parser(XML_ParserCreate(nullptr))
    {
        if (!m_parser)
            throw std::bad_alloc();
        // No external entities are ever loaded (there is no handler for them), and
        // expat's limits on entity expansion stay at their defaults.
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &ParseContext::OnStart, &ParseContext::OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &ParseContext::OnCharacters);
    }

    // True when the piece was accepted. Checks the document's size before expat
    // sees the bytes, so an oversized buffer is never handed over.
    bool Feed(const char* data, std::size_t length, bool isFinal)
    {
        m_fed += length;
        if (m_fed > XML2_Reader::kMaxDocumentBytes) {
            m_failure = "document larger than " + std::to_string(XML2_Reader::kMaxDocumentBytes) + " bytes";
            return false;
        }
        return XML_Parse(m_parser.get(), data, static_cast<int>(length), isFinal) == XML_STATUS_OK &&
               m_failure.empty();
    }

    std::unique_ptr<XML2_Element> TakeRoot() { return std::move(m_root); }

    // The failure with the position where the parser stopped, built by `format`
    // from the error text, the line and the column; the element names the open
    // elements from the root down, joined without separator.
    template <typename Format>
    XML2_Exception Failure(Format format) const
    {
        std::string text = m_failure;
        if (text.empty()) {
            const XML_LChar* expatText = XML_ErrorString(XML_GetErrorCode(m_parser.get()));
            text = expatText ? expatText : "unknown XML error";
        }
        const std::string line = std::to_string(XML_GetCurrentLineNumber(m_parser.get()));
        const std::string column = std::to_string(XML_GetCurrentColumnNumber(m_parser.get()));
        return XML2_Exception(format(text, line, column), OpenElementNames());
    }

private:
    static void XMLCALL OnStart(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<ParseContext*>(userData)->Guarded([&](ParseContext& self) { self.Start(name, attributes); });
    }

    static void XMLCALL OnEnd(void* userData, const XML_Char*)
    {
        static_cast<ParseContext*>(userData)->Guarded([](ParseContext& self) { self.End(); });
    }

    static void XMLCALL OnCharacters(void* userData, const XML_Char* text, int length)
    {
        static_cast<ParseContext*>(userData)->Guarded([&](ParseContext& self) { self.Characters(text, length); });
    }

    template <typename Step>
    void Guarded(Step step)
    {
        if (!m_failure.empty())
            return;
        try {
            step(*this);
        } catch (const std::bad_alloc&) {
            Stop("out of memory while building the tree");
        } catch (const std::exception& error) {
            Stop(error.what());
        }
    }

    void Stop(std::string reason)
    {
        m_failure = std::move(reason);
        XML_StopParser(m_parser.get(), XML_FALSE);
    }

    bool Charge(std::size_t bytes)
    {
        m_treeBytes += bytes;
        if (m_treeBytes <= XML2_Reader::kMaxTreeBytes)
            return true;
        Stop("document tree larger than " + std::to_string(XML2_Reader::kMaxTreeBytes) + " bytes");
        return false;
    }

    void Start(const XML_Char* name, const XML_Char** attributes)
    {
        if (m_depth >= XML2_Reader::kMaxDepth) {
            Stop("elements nested deeper than " + std::to_string(XML2_Reader::kMaxDepth) + " levels");
            return;
        }
        // A name whose characters do not all fit ISO-8859-1 could not be written
        // back as a name, so such a document is refused rather than held with "?".
        if (!IsLatin1AsUtf8(name)) {
            Stop("element name outside ISO-8859-1");
            return;
        }
        auto element = std::make_unique<XML2_Element>(ToLatin1(name));
        if (!Charge(kNodeCost + element->getName().size()))
            return;
        XML2_Element* created = element.get();
        if (m_current)
            m_current->addChild(std::move(element));
        else
            m_root = std::move(element);
        m_current = created;
        ++m_depth;
        for (const XML_Char** attribute = attributes; attribute[0] && attribute[1]; attribute += 2) {
            if (!IsLatin1AsUtf8(attribute[0])) {
                Stop("attribute name outside ISO-8859-1");
                return;
            }
            std::string attributeName = ToLatin1(attribute[0]);
            std::string value = ToLatin1(attribute[1]);
            if (!Charge(kNodeCost + attributeName.size() + value.size()))
                return;
            created->setAttribute(attributeName, value);
        }
    }

    void End()
    {
        --m_depth;
        if (m_current && m_current->getParent())
            m_current = m_current->getParent();
    }

    void Characters(const XML_Char* text, int length)
    {
        if (length <= 0 || !m_current)
            return;
        if (!Charge(static_cast<std::size_t>(length)))
            return;
        m_current->appendText(ToLatin1(text, static_cast<std::size_t>(length)));
    }

    std::string OpenElementNames() const
    {
        if (m_depth <= 0 || !m_current)
            return "";
        std::vector<const XML2_Element*> chain;
        for (const XML2_Element* element = m_current; element; element = element->getParent())
            chain.push_back(element);
        std::string names;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            names += (*it)->getName();
        return names;
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    std::unique_ptr<XML2_Element> m_root;
    XML2_Element* m_current = nullptr;
    int m_depth = 0;
    std::size_t m_treeBytes = 0;
    std::size_t m_fed = 0;
    std::string m_failure;
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens without waiting, so that a FIFO with no writer does not block, and accepts
// only a regular file: a FIFO, device or folder could block the reader or feed it
// without end.
std::unique_ptr<std::FILE, FileClose> OpenRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileNotFoundException(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw IOException("Could not read from file " + path);
    }
    std::unique_ptr<std::FILE, FileClose> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        throw IOException("Could not read from file " + path);
    }
    return file;
}

}

std::unique_ptr<XML2_Element> XML2_Reader::parse(const char* buffer, std::size_t length)
{
    ParseContext context;
    if (!context.Feed(buffer, length, true)) {
        throw context.Failure([](const std::string& text, const std::string& line, const std::string& column) {
            return text + " - Buffer at Line: " + line + " Column: " + column;
        });
    }
    return context.TakeRoot();
}

std::unique_ptr<XML2_Element> XML2_Reader::parseFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileClose> file = OpenRegularFile(path);

    ParseContext context;
    std::vector<char> piece(kPieceSize);
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
        if (got < piece.size() && std::ferror(file.get()))
            throw IOException("Could not read from file " + path);
        // A file whose size is a multiple of the piece size ends with an empty final piece.
        const bool isFinal = got < piece.size();
        if (!context.Feed(piece.data(), got, isFinal)) {
            throw context.Failure([&path](const std::string& text, const std::string& line, const std::string& column) {
                return text + " (" + path + " at " + line + ":" + column + ")";
            });
        }
        if (isFinal)
            return context.TakeRoot();
    }
}

}
