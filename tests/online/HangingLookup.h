#pragma once

namespace onlinetest {

// This test program's own getaddrinfo stands in front of the C library's: every
// name ending in ".invalid" fails at once as unknown, except "hang.invalid",
// whose lookup blocks until Release() (or, as a safety limit only, 60 seconds).
// Every other name goes to the C library.
namespace HangingLookup {

// Waits until a lookup of hang.invalid has begun; false after the safety limit.
bool WaitUntilEntered();
// True while a lookup of hang.invalid still blocks.
bool IsBlocking();
// Lets every blocked lookup end, and makes later ones block again.
void Release();

}

}
