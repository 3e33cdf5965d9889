/*
 * Talks to sway over its Unix socket one request at a time. Exchange opens a fresh socket, sends
 * the frame built by Frame, reads and checks the fixed header, then reads the payload. RunCommand
 * passes that payload to CommandSucceeded. Every send and receive step goes through WaitFor, so
 * each wait is bounded by kTimeoutMs, and the socket closes when Exchange returns.
 */
#include "platform/CSwayIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// Six magic bytes plus two 32-bit fields make a 14-byte header.
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);

class Socket {
public:
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts; a failed socket()
    // leaves -1, which Exchange checks.
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Waits until `fd` is ready for `events`; false after the time-out.
bool WaitFor(int fd, short events)
{
    pollfd entry{fd, events, 0};
    int ready;
    // A signal interrupting poll restarts the wait with the full time-out; a time-out or any other
    // poll failure gives false.
    do
        ready = ::poll(&entry, 1, CSwayIpc::kTimeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(fd, POLLOUT))
            return false;
        // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, char* into, std::size_t size)
{
    std::size_t received = 0;
    while (received < size) {
        if (!WaitFor(fd, POLLIN))
            return false;
        const ssize_t n = ::recv(fd, into + received, size - received, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the peer closed before the full size arrived.
        if (n <= 0)
            return false;
        received += static_cast<std::size_t>(n);
    }
    return true;
}

}

CSwayIpc::CSwayIpc(std::string socketPath) : m_socketPath(std::move(socketPath)) {}

std::string CSwayIpc::Frame(std::uint32_t type, const std::string& payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string frame(kMagic, sizeof kMagic);
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(reinterpret_cast<const char*>(&type), sizeof type);
    // For a one-byte payload the frame is 6 + 4 + 4 + 1 = 15 bytes; the two numbers are copied
    // raw, in this machine's byte order.
    return frame + payload;
}

bool CSwayIpc::CommandSucceeded(const std::string& reply, std::string& error)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
    if (!document.isArray() || document.array().isEmpty()) {
        error = "sway's reply is not a list of command results";
        return false;
    }
    for (const QJsonValue& result : document.array()) {
        // An entry that is not an object, or lacks "success": true, counts as a failure, and the
        // first such entry's error text is reported.
        if (result.toObject().value(QStringLiteral("success")).toBool())
            continue;
        const QString reason = result.toObject().value(QStringLiteral("error")).toString();
        error = "sway refused the command" + (reason.isEmpty() ? std::string() : ": " + reason.toStdString());
        return false;
    }
    return true;
}

bool CSwayIpc::RunCommand(const std::string& command, std::string& error)
{
    std::string reply;
    return Exchange(kRunCommand, command, reply, error) && CommandSucceeded(reply, error);
}

bool CSwayIpc::Exchange(std::uint32_t type, const std::string& payload, std::string& reply, std::string& error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path plus its terminating NUL must fit in sun_path, since the memcpy below copies both.
    if (m_socketPath.empty() || m_socketPath.size() >= sizeof address.sun_path) {
        error = "the IPC socket path \"" + m_socketPath + "\" is empty or too long";
        return false;
    }
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    Socket socket;
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "the IPC socket " + m_socketPath + " cannot be reached: " + std::strerror(errno);
        return false;
    }
    if (!SendAll(socket.fd(), Frame(type, payload))) {
        error = "the command could not be sent to " + m_socketPath;
        return false;
    }
    char header[kHeaderSize];
    if (!ReceiveAll(socket.fd(), header, sizeof header)) {
        error = "sway did not answer on " + m_socketPath;
        return false;
    }
    std::uint32_t length;
    std::uint32_t replyType;
    std::memcpy(&length, header + sizeof kMagic, sizeof length);
    std::memcpy(&replyType, header + sizeof kMagic + sizeof length, sizeof replyType);
    // The reply must echo the request's type, and its length is checked against kMaxReply before
    // the buffer is sized from it.
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || replyType != type || length > kMaxReply) {
        error = "the answer on " + m_socketPath + " is no IPC reply to the command";
        return false;
    }
    reply.resize(length);
    if (!ReceiveAll(socket.fd(), reply.data(), length)) {
        error = "sway's reply on " + m_socketPath + " ended early";
        return false;
    }
    return true;
}

}
