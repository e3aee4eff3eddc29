/*
 * Plays scripted replies over HTTP or HTTPS on a loopback port, so that a client test decides
 * which bytes arrive and when. One background thread takes connections in turn: it reads and
 * records the request, picks the next queued script, plays its pieces and closes the socket. The
 * test's thread meanwhile queues scripts, opens gates and looks at recorded requests; mutex_
 * guards what the two share, and changed_ wakes a reply held at a gate or by shutdown. Queue a
 * script before its request arrives, since an empty queue replays the last one.
 */
#include "llm/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace bw::test {

// Names are compared without regard to case, as HTTP requires, and the first of several equal
// headers wins.
std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name)) return v;
    return std::nullopt;
}

// No Content-Length is given, so the body runs until the connection closes.
std::string sse_head(int status) {
    return "HTTP/1.1 " + std::to_string(status) +
           " OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";
}

std::string full_reply(int status, std::string_view body, std::string_view content_type) {
    return "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Type: " + std::string(content_type) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The length is only declared here. A script that sends fewer bytes and then ends gives the client
// a body cut short.
std::string promised_head(std::size_t promised) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " + std::to_string(promised) +
           "\r\nConnection: close\r\n\r\n";
}

FakeHttpServer::FakeHttpServer(std::optional<TlsFiles> tls) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the system picks a free one; getsockname below reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (tls) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(ctx, tls->cert_chain.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("fake server: cannot load the test certificate");
        ssl_ctx_ = ctx;
    }
    // Started last because serve() uses the listener and the TLS context. Clients connecting
    // earlier simply wait in the listen queue.
    thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() {
    {
        // stopping_ must be set before the listener is shut down: the accept that then fails looks
        // at it to tell the end from a passing error. The thread is joined before the listener is
        // closed and the context freed, as it uses both.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    if (ssl_ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

std::string FakeHttpServer::base_url() const {
    return std::string(ssl_ctx_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::script(std::vector<Piece> pieces) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(pieces));
}

void FakeHttpServer::open_gate() {
    {
        std::lock_guard lock(mutex_);
        // A count, not a flag: a gate opened before the reply reaches it isn't lost, and each
        // opening lets one Gate piece through.
        ++gates_open_;
    }
    changed_.notify_all();
}

std::size_t FakeHttpServer::request_count() {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

ReceivedRequest FakeHttpServer::request(std::size_t index) {
    std::lock_guard lock(mutex_);
    // Returns a copy, so it stays valid while the thread records more; an index past the end gives
    // an empty request.
    return index < requests_.size() ? requests_[index] : ReceivedRequest{};
}

void FakeHttpServer::serve() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            continue;
        }
        handle(fd);
        ::close(fd);
    }
}

namespace {

// One read and write for plain and TLS connections. It owns neither the socket nor the SSL object;
// handle() frees the one and serve() closes the other.
struct Conn {
    int fd;
    SSL* ssl = nullptr;
    long read(char* buf, std::size_t n) {
        if (ssl) return SSL_read(ssl, buf, static_cast<int>(n));
        return ::recv(fd, buf, n, 0);
    }
    bool write(std::string_view b) {
        while (!b.empty()) {
            // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into a false return instead of a SIGPIPE.
            long n = ssl ? SSL_write(ssl, b.data(), static_cast<int>(b.size())) : ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            b.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
};

}  // namespace

void FakeHttpServer::handle(int fd) {
    // Without this, small pieces could be held back and merged, blurring the script's timing.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Conn conn{fd};
    if (ssl_ctx_) {
        conn.ssl = SSL_new(static_cast<SSL_CTX*>(ssl_ctx_));
        SSL_set_fd(conn.ssl, fd);
        if (SSL_accept(conn.ssl) != 1) {
            SSL_free(conn.ssl);
            return;
        }
    }
    std::string raw;
    char buf[4096];
    std::size_t head_end;
    // The head may come in several reads. If the client closes first, head_end stays npos, and an
    // empty request is recorded and still answered.
    while ((head_end = raw.find("\r\n\r\n")) == std::string::npos) {
        long n = conn.read(buf, sizeof buf);
        if (n <= 0) break;
        raw.append(buf, static_cast<std::size_t>(n));
    }
    ReceivedRequest req;
    if (head_end != std::string::npos) {
        std::string head = raw.substr(0, head_end);
        std::size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        // For "POST /v1 HTTP/1.1" the spaces are at 4 and 8, so the target is the 3 characters
        // from 5.
        std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        req.method = first.substr(0, sp1);
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
            std::size_t e = head.find("\r\n", pos);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            std::size_t colon = line.find(':');
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            req.headers.emplace_back(line.substr(0, colon), value);
            pos = e + 2;
        }
        std::size_t length = std::stoul(req.header("content-length").value_or("0"));
        // The reads for the head may have taken in part of the body already; only the remainder is
        // read below.
        req.body = raw.substr(head_end + 4);
        while (req.body.size() < length) {
            long n = conn.read(buf, std::min(sizeof buf, length - req.body.size()));
            if (n <= 0) break;
            req.body.append(buf, static_cast<std::size_t>(n));
        }
    }
    std::vector<Piece> pieces;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any reply byte goes out, so a test can inspect the request while its
        // reply waits at a gate.
        requests_.push_back(req);
        if (!scripts_.empty()) {
            last_script_ = std::move(scripts_.front());
            scripts_.pop_front();
        }
        // Copied so that the pieces play without the lock. With nothing ever scripted the list is
        // empty and the connection closes unanswered.
        pieces = last_script_;
    }
    changed_.notify_all();
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Kind::Bytes) {
            if (!conn.write(p.data)) break;
        } else if (p.kind == Piece::Kind::Repeat) {
            bool written = true;
            for (std::size_t i = 0; i < p.times && written; ++i) written = conn.write(p.data);
            if (!written) break;
        } else if (p.kind == Piece::Kind::Pause) {
            std::this_thread::sleep_for(p.pause);
        } else {
            std::unique_lock lock(mutex_);
            if (p.kind == Piece::Kind::Gate) {
                changed_.wait(lock, [&] { return gates_open_ > 0 || stopping_; });
                // Shutdown also ends the wait, perhaps with no gate open, so the count is lowered
                // only when above zero.
                if (gates_open_ > 0) --gates_open_;
            } else {
                // Holds the connection open and silent until the server is destroyed.
                changed_.wait(lock, [&] { return stopping_; });
            }
            if (stopping_) break;
        }
    }
    if (conn.ssl) {
        // Tells the client that the TLS stream ended on purpose, after a break out of the loop as
        // well.
        SSL_shutdown(conn.ssl);
        SSL_free(conn.ssl);
    }
}

}  // namespace bw::test
