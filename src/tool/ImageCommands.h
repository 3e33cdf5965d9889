#pragma once

#include <string>
#include <vector>

// The image commands of zandoro-tool. Each takes the arguments after the command
// name, prints one line (stdout on success, stderr on failure) and returns the
// exit code: 0 on success, 2 on failure.

// decode IN OUT.bmp [--depth 0|32]
int RunDecode(const std::vector<std::string>& args);
// resize IN OUT.bmp WIDTH HEIGHT [--filter bilinear|gaussian] [--radius R]
int RunResize(const std::vector<std::string>& args);
// crop IN OUT.bmp LEFT TOP RIGHT BOTTOM
int RunCrop(const std::vector<std::string>& args);
// fit IN OUT.bmp BOXWIDTH BOXHEIGHT
int RunFit(const std::vector<std::string>& args);
