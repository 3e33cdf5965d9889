#pragma once

// The update and wallpaper commands need libcurl, GIO and the X client library,
// whose loading alone takes several times as long as a whole image command. They
// live in a second program, zandoro-tool-online, that zandoro-tool becomes (exec)
// for them, so the other commands start without loading any of those.
//
// The program is looked for beside zandoro-tool first (the build tree), then in
// its installed folder relative to zandoro-tool's own folder, so an installed
// tree still works after it moved.

// Replaces this process by the online program with the same arguments `argv`
// (argv[1] the command). Returns only on failure: it has then printed one line
// on standard error and the result is the exit code, 2.
int ExecOnlineProgram(char** argv);
