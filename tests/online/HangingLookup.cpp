/*
 * Replaces getaddrinfo for the whole test program and coordinates a blocking lookup with the tests
 * through one shared mutex and condition variable. A lookup of hang.invalid raises the blocking
 * count and waits; the test side waits for that count, reads it, and ends the wait by raising the
 * release count. All other names go to the next definition of getaddrinfo.
 */
#include "HangingLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int blocking = 0;
    int releases = 0;
};

// Never destroyed: a lookup thread the transport left behind may still use it
// while the program ends.
State& Shared()
{
    static State* state = new State;
    return *state;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The release count is noted on entry and the wait ends once it changes. One Release therefore
// frees every lookup already waiting, while a lookup entering afterwards notes the new count and
// blocks again.
void Block()
{
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    const int release = state.releases;
    ++state.blocking;
    state.changed.notify_all();
    state.changed.wait_for(lock, std::chrono::seconds(60), [&] { return state.releases != release; });
    --state.blocking;
    state.changed.notify_all();
}

}

// This definition in the executable wins over the C library's. dlsym with RTLD_NEXT finds the next
// one, and the static caches it once, with thread-safe initialisation.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node && EndsWith(node, ".invalid")) {
        if (std::strcmp(node, "hang.invalid") == 0)
            Block();
        return EAI_NONAME;
    }
    using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace onlinetest::HangingLookup {

bool WaitUntilEntered()
{
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    return state.changed.wait_for(lock, std::chrono::seconds(60), [&] { return state.blocking > 0; });
}

bool IsBlocking()
{
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    return state.blocking > 0;
}

void Release()
{
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    ++state.releases;
    state.changed.notify_all();
}

}
