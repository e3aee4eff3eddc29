#pragma once
// The one-shot loopback server that hands a page to a browser: bound to
// 127.0.0.1 on a port the system picks, it serves one page, once, at
// "/print/" + a 32-character token, to loopback peers whose Host header is
// exactly "127.0.0.1:{port}", and then goes away by itself. Nobody joins or
// stops its thread ("bw-print-server").
//
//   auto server = bw::start_print_server(page, bw::page_csp(bw::PageKind::PrintPage, nonce));
//   if (!server) …server.error()…                      // the system's error text
//   bw::open_url(server->url);                          // the default browser prints it
//   …
//   if (!server->served->load()) …                      // the browser never got the page
#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace bw {

// How long the server lives. Tests shorten them.
struct PrintServerLimits {
    std::chrono::milliseconds unserved_life{120'000};  // nobody fetched the page
    std::chrono::milliseconds served_life{5'000};      // after the first complete delivery
    std::chrono::milliseconds idle_sleep{40};          // between accept attempts
    std::chrono::milliseconds receive_timeout{3'000};
    std::chrono::milliseconds head_deadline{3'000};    // for the whole request head
    std::chrono::milliseconds send_timeout{10'000};
};

struct PrintServer {
    std::string url;  // "http://127.0.0.1:{port}/print/{token}"
    // Set once the page went out completely to a GET: a browser that printed
    // anything else (an error page) did not print the note.
    std::shared_ptr<const std::atomic<bool>> served;
};

// Starts the server with its own copies of the page and the policy (sent as
// Content-Security-Policy with every response). Fails with the system's error
// text; then no thread and no socket is left.
std::expected<PrintServer, std::string> start_print_server(std::string page, std::string csp,
                                                           const PrintServerLimits& limits = {});

}  // namespace bw
