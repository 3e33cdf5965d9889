// A line of a given speed in front of a local server, for the online benchmarks:
// every connection to the proxy is forwarded to 127.0.0.1:TARGET, requests as they
// come, replies paced to BYTES_PER_SECOND per connection with no burst (nginx's
// own limit_rate lets one second's worth through at once, which covers a whole
// picture). Prints the port it listens on, then serves until killed.
//
//   zandoro_throttle_proxy TARGET_PORT BYTES_PER_SECOND
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int ConnectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void CopyPlain(int from, int to)
{
    char buffer[16384];
    for (ssize_t n; (n = ::recv(from, buffer, sizeof buffer, 0)) > 0;) {
        if (!SendAll(to, buffer, n))
            break;
    }
    ::shutdown(to, SHUT_WR);
}

// Sends at most `rate` bytes per second; idle time earns no credit.
void CopyPaced(int from, int to, double rate)
{
    char buffer[8192];
    Clock::time_point next = Clock::now();
    for (ssize_t n; (n = ::recv(from, buffer, sizeof buffer, 0)) > 0;) {
        const Clock::time_point now = Clock::now();
        if (next < now)
            next = now;
        std::this_thread::sleep_until(next);
        if (!SendAll(to, buffer, n))
            break;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(n) / rate));
    }
    ::shutdown(to, SHUT_WR);
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET_PORT BYTES_PER_SECOND\n", argv[0]);
        return 2;
    }
    const int target = std::atoi(argv[1]);
    const double rate = std::atof(argv[2]);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ConnectTo(target);
        if (server < 0) {
            ::close(client);
            continue;
        }
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread([client, server, rate] {
            std::thread up(CopyPlain, client, server);
            CopyPaced(server, client, rate);
            up.join();
            ::close(client);
            ::close(server);
        }).detach();
    }
}
