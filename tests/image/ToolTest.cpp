// zandoro-tool's image commands, run as the program they are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "support/TempDir.h"

namespace {

// Exit code and combined output of one tool run; status stays -1 when popen fails or when the
// process does not exit normally.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the tool through the shell with standard error folded into the output, so a test sees
// everything the tool printed. The binary is looked up under ZANDORO_BINARY_DIR, or under the
// current directory when that variable is unset. Arguments go into the shell command unchanged,
// which is why the cases quote paths themselves and may add redirections of their own.
ToolRun Tool(const std::string& arguments)
{
    const char* binary = std::getenv("ZANDORO_BINARY_DIR");
    const std::string command = std::string(binary ? binary : ".") + "/src/tool/zandoro-tool " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t n = 0;
    // Reads until end of file, so the loop ends only after the tool has closed its output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives the wait status; a process ended by a signal fails WIFEXITED and is reported as
    // -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Counts newline characters, so a last line without a trailing newline is not counted.
int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Depth 0 keeps the file's own depth, which is why the grey case reads back as 8 bits.
void Load(const std::string& path, PLAnyBmp& bmp)
{
    PLAnyPicDecoder().DecodeFromFile(path, bmp, 0);
}

TEST(Tool, ImageCommandsWriteBmpFiles)
{
    testsupport::TempDir dir;
    const std::string jpeg = imagetest::ImageData("data/colour.jpg");
    struct Case {
        std::string arguments;
        int width, height, bpp;
    };
    // The crop arguments 10 20 60 30 give 50 by 10, so the last two numbers are the far corner and
    // not a size. fit keeps the aspect ratio: 97 by 61 fitted into 50 by 50 gives 50 by 31, since
    // 61*50/97 is about 31.4. A box larger than the picture leaves it at 97 by 61.
    const Case cases[] = {
        {"decode '" + jpeg + "' '" + dir.file("d.bmp") + "'", 97, 61, 32},
        {"decode '" + imagetest::ImageData("data/grey.jpg") + "' '" + dir.file("d.bmp") + "' --depth 0", 97, 61, 8},
        {"resize '" + jpeg + "' '" + dir.file("d.bmp") + "' 40 30", 40, 30, 32},
        {"resize '" + jpeg + "' '" + dir.file("d.bmp") + "' 40 30 --filter gaussian --radius 1.5", 40, 30, 32},
        {"crop '" + jpeg + "' '" + dir.file("d.bmp") + "' 10 20 60 30", 50, 10, 32},
        {"fit '" + jpeg + "' '" + dir.file("d.bmp") + "' 50 50", 50, 31, 32},
        {"fit '" + jpeg + "' '" + dir.file("d.bmp") + "' 500 500", 97, 61, 32},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(Lines(run.output), 1) << run.output;
        PLAnyBmp bmp;
        // Every case writes the same d.bmp, and it is read back before the next case overwrites
        // it.
        Load(dir.file("d.bmp"), bmp);
        // BMP files of more than 8 bits are written with 24 and read back as 32.
        EXPECT_EQ(bmp.GetWidth(), c.width) << c.arguments;
        EXPECT_EQ(bmp.GetHeight(), c.height) << c.arguments;
        EXPECT_EQ(bmp.GetBitsPerPixel(), c.bpp) << c.arguments;
    }
}

TEST(Tool, FailuresPrintOneLineAndExitTwo)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("text.jpg"), "not a picture");
    const std::string out = " '" + dir.file("o.bmp") + "'";
    // An empty expected text checks only exit code 2 and a single line of output. The crop case
    // asks for 500 columns of the 97-pixel-wide picture, and resize is given a width of 0.
    const std::pair<std::string, std::string> cases[] = {
        {"decode '" + dir.file("text.jpg") + "'" + out, "Decoder error: Unknown file type."},
        {"decode '" + dir.file("none.jpg") + "'" + out, "Decoder error: Opening " + dir.file("none.jpg") + " failed"},
        {"crop '" + imagetest::ImageData("data/colour.jpg") + "'" + out + " 0 0 500 10", ""},
        {"resize x" + out + " 0 5", ""},
        {"decode only-one-argument", ""},
        {"frobnicate", ""},
        {"", ""},
    };
    for (const auto& [arguments, text] : cases) {
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(Lines(run.output), 1) << arguments << ": " << run.output;
        if (!text.empty()) {
            EXPECT_EQ(run.output, text + "\n");
        }
    }
}

// --help goes to standard output with exit code 0, for the tool and for each
// command, the online ones included (they are answered without starting the
// second program).
TEST(Tool, HelpForTheToolAndEachCommand)
{
    const char* const commands[] = {"decode", "resize", "crop", "fit", "catalogue", "update", "wallpaper"};
    // Standard error is discarded, so only what goes to standard output is compared.
    const ToolRun tool = Tool("--help 2>/dev/null");
    EXPECT_EQ(tool.status, 0);
    for (const char* command : commands) {
        // The tool's help lists each command on a line indented by two spaces, followed by a
        // space.
        EXPECT_NE(tool.output.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        const ToolRun run = Tool(std::string(command) + " --help 2>/dev/null");
        EXPECT_EQ(run.status, 0) << command;
        // rfind at position 0 succeeds only when the output starts with the usage text.
        EXPECT_EQ(run.output.rfind(std::string("usage: zandoro-tool ") + command + " ", 0), 0u) << run.output;
        EXPECT_GE(Lines(run.output), 2) << command << ": the arguments and what the command does";
    }
    EXPECT_EQ(Tool("-h 2>/dev/null").output, tool.output);
    // Elsewhere --help is an argument like any other.
    EXPECT_EQ(Tool("decode in.jpg --help").status, 2);
}

}
