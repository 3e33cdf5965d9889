/*
 * A loopback HTTP server whose accept thread hands each connection to a thread of its own. Serve
 * reads request heads, counts them per path and looks up the path's route, then answers as the
 * route's kind says. Routes, counts and last heads are maps guarded by m_mutex, so SetRoute,
 * Requests and LastRequest can run while connections are served. Destruction sets m_stop, shuts
 * down the listening socket to end accept, then shuts down every client socket so blocked recv and
 * send return, and joins all threads.
 */
#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

bool SendAll(int fd, const std::string& bytes)
{
    // send may write less than asked, so it loops over the rest; MSG_NOSIGNAL turns a closed peer
    // into an error instead of SIGPIPE.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string StatusLine(int status)
{
    // Only 200 gets the phrase "OK"; any other status gets "Status", e.g. 404 gives "HTTP/1.1 404
    // Status\r\n".
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") + "\r\n";
}

}

FaultServer::FaultServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listen, 16) != 0)
        throw std::runtime_error("FaultServer: cannot listen on 127.0.0.1");
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // The accept thread starts only after m_listen and m_port are set.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer()
{
    // The flag is set before the shutdown so AcceptLoop leaves once accept fails; the acceptor is
    // joined before m_clients is walked, so no client or thread is added during the joins.
    m_stop.store(true);
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_clients)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& thread : m_threads)
        thread.join();
    ::close(m_listen);
}

void FaultServer::SetRoute(const std::string& path, Route route)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
}

std::string FaultServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

int FaultServer::Requests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

std::string FaultServer::LastRequest(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_lastRequest.find(path);
    return it == m_lastRequest.end() ? std::string() : it->second;
}

void FaultServer::AcceptLoop()
{
    while (!m_stop.load()) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        // accept fails once the destructor shuts the listening socket down, which ends the loop.
        if (fd < 0)
            break;
        std::lock_guard lock(m_mutex);
        m_clients.push_back(fd);
        // Client and thread are recorded under the lock the destructor takes to reach them.
        m_threads.emplace_back([this, fd] { Serve(fd); });
    }
}

void FaultServer::Serve(int fd)
{
    std::string request;
    char buffer[4096];
    for (;;) {
        // One request after the other on the connection (keep-alive).
        std::size_t end;
        // Bytes after the blank line stay in `request` as the start of the next request on the
        // connection.
        while ((end = request.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0 || m_stop.load()) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string head = request.substr(0, end);
        request.erase(0, end + 4);
        // The path is the request line's second word without its query: "GET /a?b=1 HTTP/1.1"
        // gives "/a".
        const std::size_t pathStart = head.find(' ') + 1;
        std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        path = path.substr(0, path.find('?'));

        Route route;
        bool known = false;
        {
            std::lock_guard lock(m_mutex);
            // Unknown paths are counted too, so Requests also reports requests that got 404.
            ++m_requests[path];
            m_lastRequest[path] = head;
            auto it = m_routes.find(path);
            if (it != m_routes.end()) {
                // The route is copied under the lock so the reply is sent without holding the
                // mutex.
                route = it->second;
                known = true;
            }
        }
        if (!known) {
            route.status = 404;
            route.body = "not here";
        }
        bool keepOpen = true;
        switch (route.kind) {
        case Kind::Reply:
            // The connection stays open only when the whole reply was sent.
            keepOpen = SendAll(fd, StatusLine(route.status) + route.headers + "Content-Length: "
                                       + std::to_string(route.body.size()) + "\r\n\r\n" + route.body);
            break;
        case Kind::Stall:
            SendAll(fd, StatusLine(200) + "Content-Length: " + std::to_string(route.length) + "\r\n\r\n" + route.body);
            // Nothing more until the client or the server's end closes the connection.
            while (!m_stop.load() && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            keepOpen = false;
            break;
        case Kind::Cut:
            SendAll(fd, StatusLine(200) + "Content-Length: " + std::to_string(route.length) + "\r\n\r\n" + route.body);
            keepOpen = false;
            break;
        case Kind::Endless: {
            // Without Content-Length the body ends only when the connection closes; 64 KiB chunks
            // follow until a send fails or the server stops.
            SendAll(fd, StatusLine(route.status) + "Connection: close\r\n\r\n");
            const std::string chunk(65536, 'x');
            while (!m_stop.load() && SendAll(fd, chunk)) {
            }
            keepOpen = false;
            break;
        }
        case Kind::Trickle:
            keepOpen = SendAll(fd, StatusLine(200) + "Content-Length: " + std::to_string(route.body.size()) + "\r\n\r\n");
            for (std::size_t i = 0; keepOpen && i < route.body.size() && !m_stop.load(); ++i) {
                // One byte per 100 ms: a 10-byte body takes about a second.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                keepOpen = SendAll(fd, route.body.substr(i, 1));
            }
            break;
        }
        if (!keepOpen) {
            ::close(fd);
            return;
        }
    }
}

}
