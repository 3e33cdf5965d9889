#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A client of sway's IPC socket (the i3 IPC protocol): each message is the magic
// "i3-ipc", the payload length and the message type as 32-bit numbers in the
// machine's byte order, then the payload; the reply has the same frame. Only
// RUN_COMMAND is used: its reply is a JSON array with one object per command,
// each with "success" and, on failure, "error". Every call connects anew, waits
// at most kTimeoutMs for each step and reads at most kMaxReply bytes, so a stuck
// or hostile peer can neither hang nor flood the program.
class CSwayIpc {
public:
    static constexpr std::uint32_t kRunCommand = 0;
    static constexpr int kTimeoutMs = 5000;
    static constexpr std::uint32_t kMaxReply = 1u << 20;

    // `socketPath` is the compositor's socket, as in SWAYSOCK.
    explicit CSwayIpc(std::string socketPath);

    // Runs `command`; true when every command in it succeeded, else false with
    // `error` saying what failed (the socket, the frame, or sway's own error text).
    bool RunCommand(const std::string& command, std::string& error);

    // The frame of a message of `type` with `payload`.
    static std::string Frame(std::uint32_t type, const std::string& payload);
    // The verdict of a RUN_COMMAND reply: true when it is a non-empty array whose
    // every entry has "success": true; else false with sway's error or why the
    // reply is not one.
    static bool CommandSucceeded(const std::string& reply, std::string& error);

private:
    // Sends one message and reads its reply's payload.
    bool Exchange(std::uint32_t type, const std::string& payload, std::string& reply, std::string& error);

    std::string m_socketPath;
};

}
