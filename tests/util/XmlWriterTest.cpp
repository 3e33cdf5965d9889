/*
 * Checks what XML2_Writer produces and how it reports failures. The document is the declaration
 * followed by the tree on one line with no added whitespace. Attributes come out sorted by name,
 * children before text, and markup characters escaped. A null stream, a failed stream or a file
 * that cannot be created raises util::IOException. XML2_FileWriter empties an existing file.
 * Output read back by XML2_Reader and written again gives the same bytes. Trees deep enough to
 * overflow a recursive writer are still written.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/XML2_Element.h"
#include "util/XML2_FileWriter.h"
#include "util/XML2_Reader.h"
#include "util/XML2_Writer.h"

using util::xml::XML2_Element;
using util::xml::XML2_FileWriter;
using util::xml::XML2_Reader;
using util::xml::XML2_Writer;

namespace {

// Every document starts with this line, newline included. The root follows directly and no newline
// comes after it, as the file test further down shows.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Writes the whole document into memory so the tests can compare it as one string.
std::string Written(const XML2_Element& root)
{
    std::ostringstream out;
    XML2_Writer(&out).writeDocument(root);
    return out.str();
}

}

TEST(XmlWriter, CatalogueExampleOnOneLine)
{
    XML2_Element root("DATABASE");
    XML2_Element* entry = root.addChild(std::make_unique<XML2_Element>("ENTRY"));
    entry->setAttribute("n", "b.jpg");
    entry->setAttribute("f", 12);
    // "n" is set before "f", yet "f" is written first because attributes come out in name order.
    EXPECT_EQ(Written(root), kDeclaration + "<DATABASE><ENTRY f=\"12\" n=\"b.jpg\"/></DATABASE>");
}

TEST(XmlWriter, ElementForms)
{
    struct Case {
        const char* name;
        std::function<void(XML2_Element&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"attributes only", [](XML2_Element& e) { e.setAttribute("a", 1); }, "<E a=\"1\"/>"},
        {"text only", [](XML2_Element& e) { e.setText("hi"); }, "<E>hi</E>"},
        {"children, then text",
         [](XML2_Element& e) {
             e.setAttribute("a", 1);
             // The text is set before the child is added, but the expected output puts the child
             // first: children are written before the text, whatever the order of the calls.
             e.setText("\n  ");
             e.addChild(std::make_unique<XML2_Element>("C"))->setText("x");
         },
         "<E a=\"1\"><C>x</C>\n  </E>"},
        {"attributes in name order",
         [](XML2_Element& e) {
             // The names are set in reverse order and come out sorted: d, f, ft, l, n.
             for (const char* name : {"n", "l", "ft", "f", "d"})
                 e.setAttribute(name, 0);
         },
         "<E d=\"0\" f=\"0\" ft=\"0\" l=\"0\" n=\"0\"/>"},
        {"markup escaped",
         [](XML2_Element& e) {
             // In attributes, the ampersand, double quote and angle brackets become entities. In
             // text, the ampersand and angle brackets are escaped.
             e.setAttribute("d", "Tom & \"Jerry\" <3>");
             e.setText("a<b>&c");
         },
         "<E d=\"Tom &amp; &quot;Jerry&quot; &lt;3&gt;\">a&lt;b&gt;&amp;c</E>"},
    };
    for (const Case& c : cases) {
        XML2_Element element("E");
        c.build(element);
        std::ostringstream out;
        // None of the expected strings carry indentation, so the leading 3 adds no whitespace in
        // any of these cases.
        XML2_Writer(&out).writeElement(3, element);
        EXPECT_EQ(out.str(), c.expected) << c.name;
    }
}

TEST(XmlWriter, WithoutStreamThrows)
{
    XML2_Writer writer(nullptr);
    try {
        writer.writeDocument(XML2_Element("E"));
        FAIL() << "no exception";
    } catch (const util::IOException& error) {
        EXPECT_STREQ(error.what(), "Could not write to stream.");
        // what() holds only the message. description() puts the exception's type name in front of
        // it.
        EXPECT_EQ(error.description(), "util.io.IOException: Could not write to stream.");
    }
}

TEST(XmlWriter, StreamFailureIsReported)
{
    std::ostringstream out;
    // The stream is already bad before the write, so the writer must notice the failed state
    // rather than assume success.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(XML2_Writer(&out).writeDocument(XML2_Element("E")), util::IOException);
}

TEST(XmlWriter, FileWriterCreatesOrEmptiesTheFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("pic_info.xml");
    // The file is filled with 1000 bytes first. The check below proves that the file is emptied,
    // not partly overwritten.
    testsupport::WriteFile(path, std::string(1000, 'x'));
    {
        // The block ends the writer before the file is read back, so nothing it still holds can be
        // missing from the read.
        XML2_FileWriter writer(path);
        writer.writeDocument(XML2_Element("DATABASE"));
    }
    EXPECT_EQ(testsupport::ReadFile(path), kDeclaration + "<DATABASE/>");
}

TEST(XmlWriter, FileThatCannotBeCreatedIsReported)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("missing-folder/pic_info.xml");
    // Constructing the writer for a path inside a missing folder does not throw. The failure
    // surfaces at writeDocument, and the message names the path.
    XML2_FileWriter writer(path);
    try {
        writer.writeDocument(XML2_Element("DATABASE"));
        FAIL() << "no exception";
    } catch (const util::IOException& error) {
        EXPECT_EQ(std::string(error.what()), "Could not write to file " + path);
    }
}

// Whatever bytes the program stores, they come back unchanged after every save and
// load: file paths with UTF-8 bytes, Latin-1 texts, markup, line breaks.
TEST(XmlWriter, EveryValueReadsBackUnchangedAfterEachSave)
{
    std::string allBytes;
    // The byte values 0x20 through 0xFF give 224 characters: printable ASCII plus every byte with
    // the high bit set.
    for (int b = 0x20; b < 0x100; ++b)
        allBytes += static_cast<char>(b);
    const std::string values[] = {
        "/home/u/.local/share/ZandoroSaverPix/M\xC3\xBCller \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F.jpg",
        "Sch\xFCtz f\xE4hrt \xE9lan",
        "\xC3\x84 then \xC3",
        "a&b<c>d\"e'f",
        "tab\there\nline\r\nbreaks\r",
        "  leading and trailing blanks  ",
        "\xE2\x82\xAC euro in UTF-8 bytes",
        allBytes,
        "",
    };
    XML2_Element root("DATABASE");
    for (const std::string& value : values) {
        XML2_Element* entry = root.addChild(std::make_unique<XML2_Element>("ENTRY"));
        entry->setAttribute("d", value);
        entry->setText(value);
    }
    std::string document = Written(root);
    // Three rounds of parse and rewrite. Each rewrite must equal the first document, so the
    // written form is a fixed point rather than drifting from one save to the next.
    for (int round = 0; round < 3; ++round) {
        auto read = XML2_Reader().parse(document.data(), document.size());
        // getChildCount returns int, so the array size is cast to match it.
        ASSERT_EQ(read->getChildCount(), static_cast<int>(std::size(values)));
        for (int i = 0; i < read->getChildCount(); ++i) {
            EXPECT_EQ(read->getChild(i)->getAttribute("d"), values[i]) << "round " << round << " value " << i;
            EXPECT_EQ(read->getChild(i)->getText(), values[i]) << "round " << round << " value " << i;
        }
        const std::string again = Written(*read);
        EXPECT_EQ(again, document);
        document = again;
    }
}

TEST(XmlWriter, ControlBytesXmlCannotCarryBecomeQuestionMarks)
{
    XML2_Element root("E");
    // The literal is split because a hex escape takes every following hex digit: "\x01b" would be
    // one escape, not \x01 followed by 'b'. The explicit length of 7 keeps the embedded zero byte.
    root.setAttribute("d", std::string("a\x01" "b\x1F" "c\0d", 7));
    const std::string document = Written(root);
    auto read = XML2_Reader().parse(document.data(), document.size());
    // Each of the three control bytes, including the zero byte, turns into one '?'.
    EXPECT_EQ(read->getAttribute("d"), "a?b?c?d");
}

TEST(XmlWriter, VeryDeepTreeIsWrittenWithoutRecursion)
{
    constexpr int kDepth = 100000;
    XML2_Element root("r");
    XML2_Element* current = &root;
    for (int i = 0; i < kDepth; ++i)
        current = current->addChild(std::make_unique<XML2_Element>("e"));
    const std::string document = Written(root);
    // Worked count: "<r>" is 3 and "</r>" is 4, and each "e" adds "<e>" plus "</e>", 7 bytes. The
    // innermost element has no children, so it is written as "<e/>" (4 bytes) instead of 7, which
    // is the final minus 3.
    EXPECT_EQ(document.size(), kDeclaration.size() + 3 + 4 + kDepth * (3 + 4) - 3);
}
