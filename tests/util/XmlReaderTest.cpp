/*
 * Tests the XML reader, which builds an element tree from a buffer or a file. It covers the tree's
 * shape and text, text converted to Latin-1, and error messages that carry position and open
 * elements. It also covers refusing broken input and input beyond the depth, size and tree limits,
 * reading files in pieces of kPieceSize, and the exceptions for missing or non-regular files.
 */
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"

using util::xml::XML2_Element;
using util::xml::XML2_Exception;
using util::xml::XML2_Reader;

namespace {

std::unique_ptr<XML2_Element> Parse(const std::string& document)
{
    return XML2_Reader().parse(document.data(), document.size());
}

// Returns the thrown exception by value so it can be inspected. If parsing succeeds, the test is
// marked failed and an empty exception lets the caller continue.
XML2_Exception ParseFailure(const std::string& document)
{
    try {
        Parse(document);
    } catch (const XML2_Exception& error) {
        return error;
    }
    ADD_FAILURE() << "parsed without error";
    return XML2_Exception("");
}

}

TEST(XmlReader, BuildsTheTree)
{
    auto root = Parse("<?xml version=\"1.0\"?>\n"
                      "<DATABASE>\n  <ENTRY n=\"b.jpg\" f=\"12\" d=\"R&amp;D\"/>\n"
                      "  <ENTRY n=\"c.jpg\">text<X/>more</ENTRY>\n</DATABASE>\n");
    ASSERT_EQ(root->getName(), "DATABASE");
    EXPECT_EQ(root->getParent(), nullptr);
    // An element's text joins its own character data, including the whitespace between children,
    // and leaves the children's content out. So the root's text is the three whitespace runs, and
    // the second ENTRY's text is "textmore".
    EXPECT_EQ(root->getText(), "\n  \n  \n");
    ASSERT_EQ(root->getChildCount(), 2);
    const XML2_Element* first = root->getChild(0);
    EXPECT_EQ(first->getAttribute("n"), "b.jpg");
    EXPECT_EQ(first->getAttribute("f"), "12");
    // Entity references in attribute values are resolved.
    EXPECT_EQ(first->getAttribute("d"), "R&D");
    // Attributes come back sorted, not in document order, so "d" comes first even though it is
    // written last.
    EXPECT_EQ(first->getAttributeAt(0)->getName(), "d");
    EXPECT_EQ(first->getPath(), "DATABASE.ENTRY");
    EXPECT_EQ(root->getChild(1)->getText(), "textmore");
    EXPECT_EQ(root->getChild(1)->getChildCount(), 1);
}

TEST(XmlReader, TextHeldAsLatin1)
{
    struct Case {
        const char* document;
        const char* value;
    };
    // UTF-8 input becomes Latin-1 bytes. A document declared ISO-8859-1 is taken byte for byte, so
    // a UTF-8 pair stays two bytes there. Character references beyond Latin-1 become ?.
    const Case cases[] = {
        {"<E d=\"M\xC3\xBCller\"/>", "M\xFCller"},
        {"<E d=\"\xC3\x84\xC3\x9C\xC3\x96\xC3\x9F\xC3\xA4\xC3\xBC\xC3\xB6\xC3\xA9\"/>",
         "\xC4\xDC\xD6\xDF\xE4\xFC\xF6\xE9"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><E d=\"M\xFCller \xC3\xBC\"/>", "M\xFCller \xC3\xBC"},
        {"<E d=\"&#xE7; &#x20AC; &#x1F600;\"/>", "\xE7 ? ?"},
        {"<E d=\"\xC2\xA0\xC3\xBF\"/>", "\xA0\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.document)->getAttribute("d"), c.value) << c.document;
    EXPECT_EQ(Parse("<E>M\xC3\xBCller</E>")->getText(), "M\xFCller");
    // Element and attribute names are converted the same way as text.
    EXPECT_EQ(Parse("<\xC3\xA4 \xC3\xBC=\"1\"/>")->getAttributeAt(0)->getName(), "\xFC");
}

TEST(XmlReader, BufferErrorNamesLineAndColumn)
{
    // The element part of the error joins the names of the still-open elements with no separator,
    // so it is "AB" after C was closed, unlike getPath's dotted form.
    const XML2_Exception error = ParseFailure("<A>\n<B>\n<C>x y\"z\n</C></A>");
    const std::string what = error.what();
    EXPECT_EQ(what, "mismatched tag - Buffer at Line: 4 Column: 6") << what;
    EXPECT_EQ(error.getElement(), "AB");

    const XML2_Exception malformed = ParseFailure("<A>\n<B>\n<C/>  <\xFF/>");
    EXPECT_STREQ(malformed.what(), "not well-formed (invalid token) - Buffer at Line: 3 Column: 7");
    EXPECT_EQ(malformed.getElement(), "AB");
    // description is what() followed by " in element: " and those joined names.
    EXPECT_EQ(malformed.description(), std::string(malformed.what()) + " in element: AB");
}

TEST(XmlReader, HostileInputGivesXmlException)
{
    // Ten levels of ten references each: 10^10 bytes once expanded.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
    char previous = 'a';
    // Defines levels b through k, each made of ten references to the level before it.
    for (char level = 'b'; level <= 'k'; ++level) {
        std::string refs;
        for (int i = 0; i < 10; ++i)
            refs += std::string("&") + previous + ";";
        bomb += std::string("<!ENTITY ") + level + " \"" + refs + "\">";
        previous = level;
    }
    bomb += "]><l>&k;</l>";

    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<e>";

    // Each input must end in an XML2_Exception rather than another exception or a crash. The
    // inputs include empty or incomplete documents, two roots, 10,000 levels of nesting, bytes
    // that are not valid UTF-8 or are NUL, an undefined entity, and names whose characters lie
    // beyond Latin-1.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not XML", "hello, world"},
        {"truncated", "<DATABASE><ENTRY n=\"a.jpg\"/><ENTRY n=\"b"},
        {"unclosed root", "<DATABASE><ENTRY/>"},
        {"two roots", "<A/><B/>"},
        {"entity bomb", bomb},
        {"10,000 levels", deep},
        {"10,000 closed levels", deep + std::string(10000 * 4, ' ')},
        {"invalid UTF-8", "<E d=\"M\xFCller\"/>"},
        {"overlong UTF-8", "<E d=\"\xC0\xAF\"/>"},
        {"NUL byte", std::string("<E>a\0b</E>", 10)},
        {"undefined entity", "<E>&nbsp;</E>"},
        {"element name beyond Latin-1", "<\xC4\xB1/>"},
        {"attribute name beyond Latin-1", "<E \xC4\xB1=\"1\"/>"},
    };
    for (const auto& [name, document] : cases)
        EXPECT_THROW(Parse(document), XML2_Exception) << name;

    // An external entity is never fetched: its reference is skipped.
    EXPECT_EQ(Parse("<!DOCTYPE E [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><E>&x;</E>")->getText(), "");
}

TEST(XmlReader, NestingUpToTheLimitIsAccepted)
{
    std::string document;
    // Exactly kMaxDepth nested elements parse, and one more level is an error.
    for (int i = 0; i < XML2_Reader::kMaxDepth; ++i)
        document += "<e>";
    for (int i = 0; i < XML2_Reader::kMaxDepth; ++i)
        document += "</e>";
    EXPECT_NO_THROW(Parse(document));
    EXPECT_THROW(Parse("<e>" + document + "</e>"), XML2_Exception);
}

TEST(XmlReader, OversizedDocumentIsRefusedBeforeParsing)
{
    // The document is one byte over kMaxDocumentBytes but is otherwise a well-formed element, so
    // only the size check can refuse it.
    const std::size_t size = XML2_Reader::kMaxDocumentBytes + 1;
    std::string document(size, ' ');
    document.replace(0, 3, "<E>");
    document.replace(size - 4, 4, "</E>");
    EXPECT_THROW(Parse(document), XML2_Exception);
}

TEST(XmlReader, ManyTinyElementsStopAtTheTreeBudget)
{
    // 60 MB of "<a/>" would cost gigabytes as a tree; the reader stops at its budget.
    std::string document = "<r>";
    // 15 million elements of four bytes make a 60 MB document. The expected message shows the tree
    // budget stops it, with the still-open root "r" as the element.
    const std::size_t count = 15'000'000;
    // Reserving up front lets the input be built without repeated reallocation.
    document.reserve(count * 4 + 8);
    for (std::size_t i = 0; i < count; ++i)
        document += "<a/>";
    document += "</r>";
    try {
        Parse(document);
        FAIL() << "no exception";
    } catch (const XML2_Exception& error) {
        EXPECT_NE(std::string(error.what()).find("tree larger than"), std::string::npos) << error.what();
        EXPECT_EQ(error.getElement(), "r");
    }
}

TEST(XmlReader, FileOfExactlyOnePieceEndsWithAnEmptyPiece)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("piece.xml");
    std::string document = "<E>";
    // 7 is the length of "<E>" plus "</E>", so the document is exactly one piece long. The read
    // that follows returns nothing, and that empty piece must still finish the parse.
    document += std::string(XML2_Reader::kPieceSize - 7, 'x');
    document += "</E>";
    ASSERT_EQ(document.size(), XML2_Reader::kPieceSize);
    testsupport::WriteFile(path, document);
    auto root = XML2_Reader().parseFile(path);
    EXPECT_EQ(root->getText().size(), XML2_Reader::kPieceSize - 7);

    // Same at two pieces and at a size between pieces.
    testsupport::WriteFile(path, "<E>" + std::string(2 * XML2_Reader::kPieceSize - 7, 'y') + "</E>");
    EXPECT_EQ(XML2_Reader().parseFile(path)->getText().size(), 2 * XML2_Reader::kPieceSize - 7);
    // kPieceSize + 7 bytes lies between one and two pieces.
    testsupport::WriteFile(path, "<E>" + std::string(XML2_Reader::kPieceSize, 'z') + "</E>");
    EXPECT_EQ(XML2_Reader().parseFile(path)->getText().size(), XML2_Reader::kPieceSize);
}

TEST(XmlReader, FileErrors)
{
    testsupport::TempDir dir;
    const std::string missing = dir.file("missing.xml");
    try {
        XML2_Reader().parseFile(missing);
        FAIL() << "no exception";
    } catch (const util::FileNotFoundException& error) {
        // A missing file raises FileNotFoundException, whose message is the path itself.
        EXPECT_EQ(error.what(), missing);
        EXPECT_EQ(error.typeName(), "util.io.FileNotFoundException");
    }

    // Neither waited for (a FIFO without writer) nor read without end (a device).
    const std::string fifo = dir.file("fifo.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A folder, a FIFO with no writer and /dev/zero must each give an IOException quickly.
    // FileNotFoundException is caught first because it is also an IOException and would otherwise
    // satisfy the later handler.
    for (const std::string& notRegular : {dir.path(), fifo, std::string("/dev/zero")}) {
        try {
            XML2_Reader().parseFile(notRegular);
            ADD_FAILURE() << "no exception for " << notRegular;
        } catch (const util::FileNotFoundException&) {
            ADD_FAILURE() << notRegular << " opens but cannot be read";
        } catch (const util::IOException& error) {
            EXPECT_EQ(error.what(), "Could not read from file " + notRegular);
        }
    }

    const std::string broken = dir.file("broken.xml");
    testsupport::WriteFile(broken, "<DATABASE>\n<ENTRY n=\"a\">\n<");
    try {
        XML2_Reader().parseFile(broken);
        FAIL() << "no exception";
    } catch (const XML2_Exception& error) {
        // Errors read from a file name the file and line:column in parentheses, unlike the "-
        // Buffer at Line:" form used for input in memory. The element part again joins the open
        // element names without dots.
        EXPECT_EQ(error.what(), "unclosed token (" + broken + " at 3:0)");
        EXPECT_EQ(error.getElement(), "DATABASEENTRY");
    }
}
