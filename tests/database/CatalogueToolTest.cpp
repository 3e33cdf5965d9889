// zandoro-tool catalogue list / prune, run as a program on a real folder.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"

namespace {

// Holds the result of one run of the tool; exitCode stays -1 when the tool could not be started or
// did not exit normally.
struct ToolRun {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

#ifdef ZANDORO_TOOL
// Runs the tool through the shell with its path in single quotes and stderr merged into stdout,
// reading in chunks of up to 4095 characters until the pipe closes.
ToolRun RunTool(const std::string& arguments)
{
    const std::string tool = ZANDORO_TOOL;
    ToolRun run;
    FILE* pipe = popen(("'" + tool + "' " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        run.output += buffer.data();
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class CatalogueToolTest : public dbtest::DatabaseTest {};

// The entry with d reset is listed as three tabs with empty fields. The single-byte character in
// the description comes out as two UTF-8 bytes.
TEST_F(CatalogueToolTest, ListsEveryEntryWithItsUtcTime)
{
    dbtest::EntrySpec monza = Entry("a.jpg", 1094112000);
    monza.d = "Start in M\xFCnza";
    dbtest::EntrySpec bare;
    bare.d.reset();
    WriteCatalogue({monza, bare});
    const ToolRun run = RunTool("catalogue list --folder '" + Folder() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "2004-09-02 08:00:00\t" + *monza.f + "\t" + Path("a.jpg") + "\tStart in M\xC3\xBCnza\n\t\t\t\n");
    EXPECT_EQ(ReadCatalogue(), dbtest::CatalogueXml({monza, bare})); // unchanged
}

// Of the 102 entries, the two made first (p0 and p1) are expected to be pruned and p2 kept.
TEST_F(CatalogueToolTest, PrunesWithTheSaversSettings)
{
    std::vector<dbtest::EntrySpec> entries;
    for (int i = 0; i < 102; ++i)
        entries.push_back(Entry("p" + std::to_string(i) + ".jpg", 1000 + i));
    WriteCatalogue(entries);
    const ToolRun run = RunTool("catalogue prune --folder '" + Folder() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Exists(Path("p0.jpg")));
    EXPECT_FALSE(Exists(Path("p1.jpg")));
    EXPECT_TRUE(Exists(Path("p2.jpg")));
}

TEST_F(CatalogueToolTest, FailuresExitWithTwoAndOneLine)
{
    // The cases are a missing folder, no subcommand, an unknown subcommand, --folder without a
    // value, and an extra argument.
    for (const std::string& arguments :
         {"catalogue list --folder '" + Path("missing") + "'", std::string("catalogue"), std::string("catalogue sort"),
          std::string("catalogue prune --folder"), "catalogue list --folder '" + Folder() + "' --extra"}) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    // An unparsable catalogue also exits with 2 and is left byte for byte as it was.
    testsupport::WriteFile(CataloguePath(), "<DATABASE><ENTRY");
    const ToolRun garbled = RunTool("catalogue list --folder '" + Folder() + "'");
    EXPECT_EQ(garbled.exitCode, 2);
    EXPECT_EQ(ReadCatalogue(), "<DATABASE><ENTRY"); // listing changes nothing
}

#endif

}
