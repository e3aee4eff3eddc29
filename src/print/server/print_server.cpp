/*
 * Serves one HTML page over HTTP from a loopback socket. start_print_server binds the socket,
 * builds the secret route and the expected host, and moves it all into a thread running
 * serve_print_page. That loop takes one connection at a time and passes it to answer, which checks
 * the request head and sends the page or a fixed error. The served flag is shared with the caller:
 * the loop sets it after the first full delivery, and requests for the page then get 410 until the
 * loop ends and the socket closes.
 */
#include "print/server/print_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>

#include "i18n/unicode.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/threads.h"

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t HEAD_LIMIT = 16384;

// Holds views only, so the text behind them must outlive the response: literals for the fixed
// replies, the server state's page for the real one.
struct Response {
    std::string_view status;
    std::string_view content_type;
    std::string_view body;
};

constexpr std::string_view TEXT_TYPE = "text/plain; charset=utf-8";
constexpr Response BAD_REQUEST{"400 Bad Request", TEXT_TYPE, "bad request"};
constexpr Response NOT_ALLOWED{"405 Method Not Allowed", TEXT_TYPE, "method not allowed"};
constexpr Response NOT_FOUND{"404 Not Found", TEXT_TYPE, "not found"};
constexpr Response GONE{"410 Gone", TEXT_TYPE, "gone"};

struct ServerState {
    UniqueFd listener;
    std::string route;
    std::string host;
    std::string page;
    std::string csp;
    PrintServerLimits limits;
    std::shared_ptr<std::atomic<bool>> served;
};

// 3500 ms becomes 3 s and 500000 us. A zero result would switch the socket timeout off rather than
// make it immediate.
timeval to_timeval(std::chrono::milliseconds ms) {
    return {static_cast<time_t>(ms.count() / 1000), static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

bool is_loopback(const sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (peer.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// The request head up to the blank line; none when the peer closes, times
// out, fails, sends too much without one, or has not finished it by
// `deadline` (a client trickling a byte now and then must not hold the one
// connection the browser's request waits behind).
std::optional<std::string> read_head(int fd, Clock::time_point deadline) {
    std::string buffer;
    char chunk[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so less than one millisecond left already counts as expired.
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // The cap keeps the value within int. It also means that a full minute of silence ends the
        // read, however far off the deadline is.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
        // The head is returned without the blank line, so its last header has no line end, and
        // bytes after it are dropped. This test comes before the size check, so a head completed
        // by the last chunk is still accepted.
        if (auto end = buffer.find("\r\n\r\n"); end != std::string::npos) return buffer.substr(0, end);
        if (buffer.size() > HEAD_LIMIT) return std::nullopt;
    }
}

bool send_all(int fd, std::string_view bytes) {
    constexpr std::size_t PIECE = 2147483647;
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE could end the whole process. A send timeout
        // also comes back as an error and gives false.
        ssize_t n = ::send(fd, bytes.data(), std::min(bytes.size(), PIECE), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string response_head(const Response& r, std::size_t length, std::string_view csp) {
    std::string head;
    head += "HTTP/1.1 " + std::string(r.status) + "\r\n";
    head += "Content-Type: " + std::string(r.content_type) + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Content-Security-Policy: " + std::string(csp) + "\r\n";
    head += "X-Content-Type-Options: nosniff\r\n";
    head += "Referrer-Policy: no-referrer\r\n";
    head += "X-Frame-Options: DENY\r\n";
    head += "Cross-Origin-Resource-Policy: same-origin\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

// Header names match in any case, but the value must equal the expected host exactly, port
// included. One matching Host line is enough; lines without a colon are skipped.
bool has_host(std::string_view lines, std::string_view expected) {
    while (!lines.empty()) {
        auto end = lines.find("\r\n");
        std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 2);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = text::trim(line.substr(0, colon));
        std::string_view value = text::trim(line.substr(colon + 1));
        if (name.size() != 4) continue;
        bool is_host = true;
        for (std::size_t i = 0; i < 4; ++i)
            if ((name[i] | 0x20) != "host"[i]) is_host = false;
        if (is_host && value == expected) return true;
    }
    return false;
}

// Answers one connection; true when the page went out completely to a GET.
bool answer(int fd, const ServerState& s) {
    auto head = read_head(fd, Clock::now() + s.limits.head_deadline);
    // An unfinished or undecodable head gets no response at all; the caller just closes the
    // connection.
    if (!head || !text::is_valid_utf8(*head)) return false;

    std::string_view h(*head);
    auto line_end = h.find("\r\n");
    std::string_view request_line = h.substr(0, line_end);
    std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : h.substr(line_end + 2);

    const Response* reply = nullptr;
    bool head_only = false;
    auto sp1 = request_line.find(' ');
    // Without a first space sp2 becomes npos too, so the one test on sp2 below covers both missing
    // spaces.
    auto sp2 = sp1 == std::string_view::npos ? sp1 : request_line.find(' ', sp1 + 1);
    std::string_view method, target, version;
    if (sp2 != std::string_view::npos) {
        method = request_line.substr(0, sp1);
        target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        version = request_line.substr(sp2 + 1);
        version = version.substr(0, version.find(' '));
    }
    // The order decides which error is sent: the host is checked before the target, so a request
    // under another host name gets 400 whether or not its path is right. GONE is reached only with
    // the right route.
    if (sp2 == std::string_view::npos || version.size() < 7 || !version.starts_with("HTTP/1.")) {
        reply = &BAD_REQUEST;
    } else if (!has_host(rest, s.host)) {
        reply = &BAD_REQUEST;
    } else if (method != "GET" && method != "HEAD") {
        reply = &NOT_ALLOWED;
    } else if (target != s.route) {
        reply = &NOT_FOUND;
    } else if (s.served->load()) {
        reply = &GONE;
    }

    if (reply) {
        send_all(fd, response_head(*reply, reply->body.size(), s.csp) + std::string(reply->body));
        return false;
    }
    head_only = method == "HEAD";
    Response page{"200 OK", "text/html; charset=utf-8", s.page};
    if (!send_all(fd, response_head(page, s.page.size(), s.csp))) return false;
    // A HEAD request gets the page's real length but no body, and returning false keeps the page
    // available for the GET that may follow.
    if (head_only) return false;
    return send_all(fd, s.page);
}

void serve_print_page(ServerState s) {
    const auto started = Clock::now();
    std::optional<Clock::time_point> served_at;
    for (;;) {
        auto now = Clock::now();
        // Until the first delivery the life counts from the start, afterwards from that delivery.
        // Both are tested only between connections, so a transfer under way is not cut off.
        if (!served_at && now - started >= s.limits.unserved_life) break;
        if (served_at && now - *served_at >= s.limits.served_life) break;

        sockaddr_storage peer{};
        socklen_t peer_len = sizeof peer;
        UniqueFd conn(::accept4(s.listener.get(), reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC));
        // The listener does not block, so this is mostly "nobody is waiting"; the sleep keeps the
        // loop from spinning on that or on a lasting error.
        if (!conn) {
            std::this_thread::sleep_for(s.limits.idle_sleep);
            continue;
        }
        if (!is_loopback(peer)) continue;

        int flags = ::fcntl(conn.get(), F_GETFL);
        // The receive and send timeouts set below act on blocking calls only, so the connection
        // must be in blocking mode.
        if (flags >= 0) ::fcntl(conn.get(), F_SETFL, flags & ~O_NONBLOCK);
        timeval rcv = to_timeval(s.limits.receive_timeout), snd = to_timeval(s.limits.send_timeout);
        ::setsockopt(conn.get(), SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
        ::setsockopt(conn.get(), SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);

        bool delivered = answer(conn.get(), s);
        conn.reset();
        if (delivered && !served_at) {
            served_at = Clock::now();
            s.served->store(true);
        }
    }
}

}  // namespace

std::expected<PrintServer, std::string> start_print_server(std::string page, std::string csp,
                                                           const PrintServerLimits& limits) {
    // SOCK_NONBLOCK lets accept4 return at once, which gives serve_print_page the chance to notice
    // that its time is up.
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener) return std::unexpected(os_error(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener.get(), 128) != 0)
        return std::unexpected(os_error(errno));
    // Port 0 asked the system to choose, so the real port must be read back before the host and
    // the URL can be built.
    socklen_t len = sizeof addr;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return std::unexpected(os_error(errno));
    const unsigned port = ntohs(addr.sin_port);

    auto token = random_hex(16);
    if (!token) return std::unexpected(token.error());

    ServerState state;
    state.route = "/print/" + *token;
    state.host = "127.0.0.1:" + std::to_string(port);
    state.page = std::move(page);
    state.csp = std::move(csp);
    state.limits = limits;
    state.served = std::make_shared<std::atomic<bool>>(false);
    // Built before state is moved into the closure, while its strings are still there. Both sides
    // then hold the same served flag, which lives as long as either needs it.
    PrintServer server{"http://" + state.host + state.route, state.served};
    state.listener = std::move(listener);

    // The thread owns the listener from here; when it cannot start, the
    // closure (and with it the socket) is destroyed.
    auto started = start_named_thread("bw-print-server",
                                      [s = std::make_shared<ServerState>(std::move(state))]() mutable {
                                          // The state moves into the function's parameter, so the
                                          // listener closes when serving ends.
                                          serve_print_page(std::move(*s));
                                      });
    if (!started) return std::unexpected(started.error());
    return server;
}

}  // namespace bw
