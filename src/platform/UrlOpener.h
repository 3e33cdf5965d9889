#pragma once

#include <string>

#include <QString>

namespace platform {

// Results of opening an address, in the classic shell's numbering: above 32 is
// success, 32 and below name the failure (see OpenFailureReason).
constexpr int kOpenSucceeded = 42;
constexpr int kOpenFileNotFound = 2;
constexpr int kOpenPathNotFound = 3;
constexpr int kOpenNoAssociation = 31;

// Opens `address` with the desktop's URL opener (QDesktopServices::openUrl), or,
// when `program` is given, starts that program with the address as its one
// argument. An address without a scheme is read as a web address or a local path,
// as a user would type it. Returns kOpenSucceeded, kOpenFileNotFound for an empty
// or unreadable address or a missing local file or program, kOpenPathNotFound
// when a local file's folder is missing, kOpenNoAssociation when the desktop has
// nothing that opens the address. Blocks as long as the opener does; any thread:
// off the window thread, the desktop's opener runs on the window thread and the
// caller waits for it there, so the window thread must not wait for the caller.
int OpenAddress(const QString& address, const QString& program = {});

// The reason shown for a failed opening: the classic shell's texts for its
// results 0 to 32, "Unknown Error (%d) occurred." for any other. English only.
std::string OpenFailureReason(int result);

}
