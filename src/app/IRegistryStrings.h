#pragma once

#include <string>

namespace app {

// Where a raw value lives: the current user's part of the store or the machine's.
enum class RegistryRoot {
    CurrentUser,
    LocalMachine,
};

// Single string values anywhere below a root, outside the program's own settings:
// the wallpaper helper reads and writes the desktop's values through it. Each call
// opens the key, reads or writes one value and closes it again; nothing is cached.
// The desktop backend of the platform layer implements this interface (over the
// desktop's settings service); until it does, nothing in the core depends on it.
class IRegistryStrings {
public:
    virtual ~IRegistryStrings() = default;

    // Creates or opens `keyPath` below `root` and stores `text` under `valueName`.
    // True when the value was stored.
    virtual bool WriteRegistryString(const std::string& keyPath, const std::string& valueName,
                                     const std::string& text, RegistryRoot root) = 0;
    // The text stored under `valueName` of `keyPath` below `root`. True, with `text`
    // set, only when the value exists and holds a string; otherwise `text` keeps
    // what it held.
    virtual bool ReadRegistryString(const std::string& keyPath, const std::string& valueName, std::string& text,
                                    RegistryRoot root) = 0;
};

}
