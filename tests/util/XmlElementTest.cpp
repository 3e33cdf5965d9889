/*
 * Checks the node types of the XML tree: their kind codes, and attributes kept sorted by the bytes
 * of their names and owned by their element. It also covers replacing values and formatting
 * numbers, the exception for a missing attribute, child indexing and removal, dotted paths, and a
 * very deep chain of elements.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "util/XML2_Element.h"
#include "util/XML2_Exception.h"

using util::xml::XML2_Attribute;
using util::xml::XML2_Element;
using util::xml::XML2_Exception;
using util::xml::XML2_Node;

namespace {

std::unique_ptr<XML2_Element> Named(const char* name)
{
    // addChild takes the unique_ptr and returns a raw pointer to the element it now owns.
    return std::make_unique<XML2_Element>(name);
}

}

TEST(XmlElement, KindsOfNodes)
{
    EXPECT_EQ(XML2_Node("n").getKind(), -1);
    EXPECT_EQ(XML2_Element("e").getKind(), 1);
    EXPECT_EQ(XML2_Attribute("a", "v").getKind(), 2);
}

TEST(XmlElement, AttributesStayInByteOrderOfTheirNames)
{
    XML2_Element entry("ENTRY");
    for (const char* name : {"n", "l", "ft", "f", "d"})
        entry.setAttribute(name, name);
    entry.setAttribute("Z", "upper case sorts first");
    entry.setAttribute("\xE4", "a byte above 0x7F sorts last");

    // Names sort as unsigned bytes: 'Z' comes before the lower-case names, 'f' comes before 'ft'
    // because it is a prefix, and 0xE4 comes last.
    const char* expected[] = {"Z", "d", "f", "ft", "l", "n", "\xE4"};
    ASSERT_EQ(entry.getAttributeCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(entry.getAttributeAt(i)->getName(), expected[i]);
        EXPECT_EQ(entry.getAttributeAt(i)->getParent(), &entry);
    }
    // Indexes out of range on either side give nullptr rather than throwing.
    EXPECT_EQ(entry.getAttributeAt(7), nullptr);
    EXPECT_EQ(entry.getAttributeAt(-1), nullptr);
    // The one-pass walk gives the same attributes in the same order.
    int i = 0;
    // attributes() yields the stored objects themselves, which the address comparison checks.
    for (const XML2_Attribute& attribute : entry.attributes())
        EXPECT_EQ(&attribute, entry.getAttributeAt(i++));
    EXPECT_EQ(i, 7);
}

TEST(XmlElement, SetAttributeReplacesAndFormatsNumbers)
{
    XML2_Element entry("ENTRY");
    // Setting an existing name replaces its value, so the count stays at 2. Both int and long
    // values are written in decimal, with a minus sign for negatives.
    entry.setAttribute("f", 12);
    entry.setAttribute("f", -5);
    entry.setAttribute("big", 4000000000L);
    EXPECT_EQ(entry.getAttributeCount(), 2);
    EXPECT_EQ(entry.getAttribute("f"), "-5");
    EXPECT_EQ(entry.getAttribute("big"), "4000000000");
    EXPECT_EQ(entry.findAttribute("f"), std::optional<std::string>("-5"));
    // Lookup is case-sensitive: findAttribute gives nullopt for "F", where getAttribute throws.
    EXPECT_EQ(entry.findAttribute("F"), std::nullopt);
}

TEST(XmlElement, ProgramValuesKeepTheirBytes)
{
    // A file path holding UTF-8 bytes must not be changed on its way into the tree.
    XML2_Element entry("ENTRY");
    const std::string path = "/pics/M\xC3\xBCller \xC3\x84.jpg";
    entry.setAttribute("l", path);
    EXPECT_EQ(entry.getAttribute("l"), path);
}

TEST(XmlElement, MissingAttributeThrowsWithItsName)
{
    XML2_Element entry("ENTRY");
    try {
        entry.getAttribute("ft");
        FAIL() << "no exception";
    } catch (XML2_Exception& error) {
        // The message puts the name in brackets. The element stays empty until setElement, after
        // which description appends it.
        EXPECT_STREQ(error.what(), "Attribute not found: [ft]");
        EXPECT_EQ(error.getElement(), "");
        EXPECT_EQ(error.typeName(), "util.xml.XML2_Exception");
        error.setElement("DATABASE.ENTRY");
        EXPECT_EQ(error.description(), "Attribute not found: [ft] in element: DATABASE.ENTRY");
    }
    // The failed lookup adds no attribute.
    EXPECT_EQ(entry.getAttributeCount(), 0);
}

TEST(XmlElement, ChildIndexRules)
{
    XML2_Element root("DATABASE");
    XML2_Element* first = root.addChild(Named("A"));
    root.addChild(Named("B"));
    root.addChild(Named("A"));
    EXPECT_EQ(first->getParent(), &root);
    ASSERT_EQ(root.getChildCount(), 3);
    // With three children, getChild(4) gives nullptr, while getChild(3) and getChild(-1) throw
    // invalid_argument.
    EXPECT_EQ(root.getChild(0), first);
    EXPECT_EQ(root.getChild(4), nullptr);
    EXPECT_THROW(root.getChild(3), std::invalid_argument);
    EXPECT_THROW(root.getChild(-1), std::invalid_argument);
    // findChild gives the first child with the name, in child order.
    EXPECT_EQ(root.findChild("A"), first);
    EXPECT_EQ(root.findChild("C"), nullptr);

    // Removal shifts later children down, so the second A moves to index 1 and is now the one
    // findChild returns.
    root.removeChild(0);
    ASSERT_EQ(root.getChildCount(), 2);
    EXPECT_EQ(root.getChild(0)->getName(), "B");
    EXPECT_EQ(root.findChild("A"), root.getChild(1));
    // removeChild throws for the count and for a negative index, and leaves the children as they
    // were.
    EXPECT_THROW(root.removeChild(2), std::invalid_argument);
    EXPECT_THROW(root.removeChild(-1), std::invalid_argument);
    EXPECT_EQ(root.getChildCount(), 2);
    EXPECT_THROW(root.addChild(nullptr), std::invalid_argument);
}

TEST(XmlElement, PathJoinsAncestorNames)
{
    XML2_Element root("DATABASE");
    XML2_Element* entry = root.addChild(Named("ENTRY"));
    XML2_Element* leaf = entry->addChild(Named("X"));
    // The root's path is its own name, and each level below adds a dot and its name.
    EXPECT_EQ(root.getPath(), "DATABASE");
    EXPECT_EQ(entry->getPath(), "DATABASE.ENTRY");
    EXPECT_EQ(leaf->getPath(), "DATABASE.ENTRY.X");
}

TEST(XmlElement, VeryDeepTreeIsSearchedAndDestroyedWithoutRecursion)
{
    // The chain is deep enough that walking it with one recursive call per level could exhaust the
    // stack. The path is 1 character for "r" plus 2 per level (a dot and "e"), so 400001
    // characters.
    constexpr int kDepth = 200000;
    auto root = Named("r");
    XML2_Element* current = root.get();
    for (int i = 0; i < kDepth; ++i)
        current = current->addChild(Named("e"));
    EXPECT_EQ(current->getPath().size(), 1 + 2u * kDepth);
    // Resetting the root destroys the whole chain here, inside the test.
    root.reset();
}
