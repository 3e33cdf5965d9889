#pragma once

#include <string>

// The command line of every zandoro-tool command, for `--help` and for the usage
// line of a wrong call. Both programs of the tool (the light one and the online
// one) print from this one table.

// The usage of the whole tool: one line per command with its arguments and a
// short description, ending in a line feed.
std::string ToolUsage();
// The arguments of `command` and what it does, ending in a line feed; "" for an
// unknown command.
std::string CommandUsage(const std::string& command);
