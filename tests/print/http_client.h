#pragma once
// A raw loopback HTTP client for the print server tests: sends the bytes
// as given (curl would rewrite the Host header) and reads until the server
// closes the connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace bw::test {

struct Address {
    unsigned port = 0;
    std::string route;  // "/print/…"
};

inline Address parse_address(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("http://127.0.0.1:").size());
    auto slash = rest.find('/');
    return {static_cast<unsigned>(std::stoul(std::string(rest.substr(0, slash)))), std::string(rest.substr(slash))};
}

inline int connect_to(unsigned port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether something still listens on the port (the probe hangs up at once,
// so the server is not kept waiting for a request).
inline bool port_open(unsigned port) {
    int fd = connect_to(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Everything the server sent until it closed; none when it did not close
// within the limit or the connection failed.
inline std::optional<std::string> read_until_closed(int fd, std::chrono::milliseconds limit) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) return got.empty() ? std::nullopt : std::optional<std::string>(got);
        if (n == 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

inline std::optional<std::string> http_exchange(unsigned port, std::string_view request,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    int fd = connect_to(port);
    if (fd < 0) return std::nullopt;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    auto got = read_until_closed(fd, limit);
    ::close(fd);
    return got;
}

inline std::string status_line(const std::string& response) { return response.substr(0, response.find("\r\n")); }
inline std::string body_of(const std::string& response) {
    auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

}  // namespace bw::test
