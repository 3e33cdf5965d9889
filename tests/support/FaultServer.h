#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A tiny HTTP server on 127.0.0.1 for the faults nginx cannot make: a body that
// stalls, a body cut short, a body without end. Each path answers as its route
// says; unknown paths get 404. One thread per connection; the destructor ends
// every connection and waits for the threads.
class FaultServer {
public:
    enum class Kind {
        Reply,   // status, headers and body as given, then the connection stays open
        Stall,   // headers announcing `length` bytes, the body's first bytes, then nothing
        Cut,     // headers announcing `length` bytes, the body, then the connection closes
        Endless, // `status` without a length, then bytes until the client goes
        Trickle, // headers announcing the body's length, then the body one byte every 100 ms
    };
    struct Route {
        Kind kind = Kind::Reply;
        int status = 200;
        std::string headers; // extra header lines, each ending in "\r\n"
        std::string body;
        std::size_t length = 0; // Stall, Cut: the announced Content-Length
    };

    FaultServer();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    void SetRoute(const std::string& path, Route route);
    // http://127.0.0.1:PORT
    std::string BaseUrl() const;
    // How many requests reached `path` so far.
    int Requests(const std::string& path) const;
    // The request line and header lines of the last request for `path`.
    std::string LastRequest(const std::string& path) const;

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
    std::map<std::string, std::string> m_lastRequest;
    std::vector<int> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}
