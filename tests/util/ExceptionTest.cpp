/*
 * Checks that util exceptions carry a dotted type name and a description, and that
 * FileNotFoundException can be caught as an IOException.
 */
#include <gtest/gtest.h>

#include "util/Exception.h"
#include "util/XML2_Exception.h"

TEST(Exceptions, TypeNamesAndDescriptions)
{
    struct Case {
        std::function<void()> raise;
        const char* typeName;
        const char* description;
    };
    // IO exceptions describe themselves as the type name, a colon and the message, even when the
    // message is empty. XML2_Exception gives its message followed by " in element: " and the
    // element, which is empty when none is passed.
    const Case cases[] = {
        {[] { throw util::IOException("Could not write to stream."); }, "util.io.IOException",
         "util.io.IOException: Could not write to stream."},
        {[] { throw util::FileNotFoundException("/no/such.xml"); }, "util.io.FileNotFoundException",
         "util.io.FileNotFoundException: /no/such.xml"},
        {[] { throw util::IOException(""); }, "util.io.IOException", "util.io.IOException: "},
        {[] { throw util::XML2_Exception("broken", "DATABASEENTRY"); }, "util.xml.XML2_Exception",
         "broken in element: DATABASEENTRY"},
        {[] { throw util::XML2_Exception("broken"); }, "util.xml.XML2_Exception", "broken in element: "},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            FAIL() << "no exception";
        } catch (const std::runtime_error& standard) {
            // Catching the standard base and then casting shows that each case is also a
            // std::runtime_error. A dynamic_cast to a reference throws std::bad_cast for any type
            // that isn't a util::Exception.
            const auto& error = dynamic_cast<const util::Exception&>(standard);
            EXPECT_EQ(error.typeName(), c.typeName);
            EXPECT_EQ(error.description(), c.description);
        }
    }
}

TEST(Exceptions, FileNotFoundIsAnIOException)
{
    EXPECT_THROW(throw util::FileNotFoundException("x"), util::IOException);
    try {
        throw util::FileNotFoundException("/a/b");
    } catch (const util::Exception& error) {
        // what() holds only the message, without the type name that description adds.
        EXPECT_STREQ(error.what(), "/a/b");
    }
}
