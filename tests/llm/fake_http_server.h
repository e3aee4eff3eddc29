#pragma once
// A loopback HTTP server standing in for the AI providers: it records each
// request (line, headers in order, body) and answers with a script of raw
// byte pieces, each written separately, with points where it waits for the
// test (a gate) or until it is destroyed (a stall). Plain HTTP on 127.0.0.1,
// or TLS with a certificate the test made.
//
//   FakeHttpServer server;
//   server.script({Piece::bytes(sse_head()), Piece::bytes("data: {...}\n\n")});
//   stream_anthropic(request, sink, cancel, {.anthropic_base = server.base_url("http")});
//   ReceivedRequest r = server.request(0);
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace bw::test {

struct Piece {
    enum class Kind { Bytes, Gate, Stall, Pause, Repeat };
    Kind kind = Kind::Bytes;
    std::string data;
    std::chrono::milliseconds pause{0};
    std::size_t times = 0;

    static Piece bytes(std::string b) { return {Kind::Bytes, std::move(b)}; }
    static Piece gate() { return {Kind::Gate, {}}; }    // waits for open_gate()
    static Piece stall() { return {Kind::Stall, {}}; }  // keeps the connection open, silent, until shutdown
    static Piece pause_for(std::chrono::milliseconds ms) { return {Kind::Pause, {}, ms}; }  // pacing a trickle
    // `chunk` written `times` times, never held whole: a huge body that stops
    // as soon as the client hangs up.
    static Piece repeat(std::string chunk, std::size_t times) { return {Kind::Repeat, std::move(chunk), {}, times}; }
};

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;
    std::optional<std::string> header(std::string_view name) const;  // case-insensitive
};

struct TlsFiles {
    std::filesystem::path cert_chain;
    std::filesystem::path key;
};

class FakeHttpServer {
public:
    explicit FakeHttpServer(std::optional<TlsFiles> tls = std::nullopt);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:{port}" (or https).
    std::string base_url() const;

    // The answer to the next connection. Connections without a script of
    // their own get the last one given.
    void script(std::vector<Piece> pieces);
    void open_gate();

    std::size_t request_count();
    ReceivedRequest request(std::size_t index);

private:
    void serve();
    void handle(int fd);

    int listener_ = -1;
    uint16_t port_ = 0;
    void* ssl_ctx_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Piece>> scripts_;
    std::vector<Piece> last_script_;
    std::vector<ReceivedRequest> requests_;
    int gates_open_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// The head of a streamed 2xx reply that ends when the connection closes.
std::string sse_head(int status = 200);
// One event of such a reply: "data: {json}" and a blank line.
inline std::string sse_data(std::string_view json) { return "data: " + std::string(json) + "\n\n"; }
// A complete reply with a body and its length.
std::string full_reply(int status, std::string_view body, std::string_view content_type = "application/json");
// A reply that promises `promised` bytes of body: closing early cuts it.
std::string promised_head(std::size_t promised);

}  // namespace bw::test
