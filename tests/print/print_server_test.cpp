/*
 * Starts real print servers on the loopback address and sends them raw bytes, so that malformed
 * requests can be tried too. Each test takes the port and route from the returned URL, sends
 * requests and compares the answers, while the served flag shared with the server tells whether
 * the page has been used up. Together they hold the server to one rule: a complete GET uses the
 * page up, and refused, dropped or broken-off requests leave it available. Tests of time limits
 * shorten just the limits they are about, so that a slow machine does not trip the others.
 */
#include "print/server/print_server.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>

#include "http_client.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::http_exchange;

constexpr std::string_view PAGE = "<!DOCTYPE html>\n<p>Hello</p>\n";
constexpr std::string_view CSP = "default-src 'none'";

struct Started {
    PrintServer server;
    test::Address at;
    std::string host;
};

Started start(PrintServerLimits limits = {}) {
    auto s = start_print_server(std::string(PAGE), std::string(CSP), limits);
    EXPECT_TRUE(s.has_value());
    auto at = test::parse_address(s->url);
    return {*s, at, "127.0.0.1:" + std::to_string(at.port)};
}

// The host line is passed whole, name and all, so a case can misspell or replace the header.
// request("GET", "/x", "Host: h") starts with "GET /x HTTP/1.1" and ends with the blank line that
// closes the head.
std::string request(std::string_view method, std::string_view target, std::string_view host_line,
                    std::string_view version = "HTTP/1.1") {
    return std::string(method) + " " + std::string(target) + " " + std::string(version) + "\r\n" +
           std::string(host_line) + "\r\nAccept: */*\r\n\r\n";
}

TEST(PrintServer, ServesThePageOnceWithTheFixedHeaders) {
    auto s = start();
    // The route is "/print/" and 32 more characters, 39 in all.
    EXPECT_EQ(s.at.route.size(), std::string("/print/").size() + 32);
    EXPECT_FALSE(s.server.served->load());
    auto first = http_exchange(s.at.port, request("GET", s.at.route, "Host: " + s.host));
    ASSERT_TRUE(first);
    // The full response is compared, so adding, dropping or reordering a header fails here. The
    // length is that of PAGE, 29 bytes.
    EXPECT_EQ(*first, "HTTP/1.1 200 OK\r\n"
                      "Content-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " + std::to_string(PAGE.size()) + "\r\n"
                      "Cache-Control: no-store\r\n"
                      "Content-Security-Policy: default-src 'none'\r\n"
                      "X-Content-Type-Options: nosniff\r\n"
                      "Referrer-Policy: no-referrer\r\n"
                      "X-Frame-Options: DENY\r\n"
                      "Cross-Origin-Resource-Policy: same-origin\r\n"
                      "Connection: close\r\n\r\n" + std::string(PAGE));
    // The client may have the last byte before the server sets the flag, so the flag is polled and
    // not read once.
    EXPECT_TRUE(test::eventually([&] { return s.server.served->load(); }));
    auto second = http_exchange(s.at.port, request("GET", s.at.route, "Host: " + s.host));
    ASSERT_TRUE(second);
    EXPECT_EQ(test::status_line(*second), "HTTP/1.1 410 Gone");
    EXPECT_EQ(test::body_of(*second), "gone");
    EXPECT_NE(second->find("Content-Security-Policy: default-src 'none'\r\n"), std::string::npos);
}

TEST(PrintServer, AnswersBadRequestsWithoutGivingThePageAway) {
    auto s = start();
    const std::string host = "Host: " + s.host;
    struct Case {
        std::string request;
        std::string status;
        std::string body;
    };
    // The rows also fix the order of the checks: a POST with a wrong Host gets 400 and not 405, so
    // Host is judged before the method. Methods are case-sensitive, hence 405 for "get", and the
    // route must match exactly, so a query or a trailing slash gives 404. A Host without the port
    // is refused as well.
    const Case cases[] = {
        {request("GET", s.at.route, "Host: localhost:" + std::to_string(s.at.port)), "HTTP/1.1 400 Bad Request", "bad request"},
        {request("GET", s.at.route, "Host: 127.0.0.1"), "HTTP/1.1 400 Bad Request", "bad request"},
        {request("GET", s.at.route, "X-Host: " + s.host), "HTTP/1.1 400 Bad Request", "bad request"},
        {request("POST", s.at.route, host), "HTTP/1.1 405 Method Not Allowed", "method not allowed"},
        {request("POST", s.at.route, "Host: evil.example"), "HTTP/1.1 400 Bad Request", "bad request"},
        {request("get", s.at.route, host), "HTTP/1.1 405 Method Not Allowed", "method not allowed"},
        {request("GET", s.at.route + "?x=1", host), "HTTP/1.1 404 Not Found", "not found"},
        {request("GET", s.at.route + "/", host), "HTTP/1.1 404 Not Found", "not found"},
        {request("GET", "/print/0123456789abcdef0123456789abcdef", host), "HTTP/1.1 404 Not Found", "not found"},
        {request("GET", s.at.route, host, "HTTP/2.0"), "HTTP/1.1 400 Bad Request", "bad request"},
        {"GET " + s.at.route + "\r\n" + host + "\r\n\r\n", "HTTP/1.1 400 Bad Request", "bad request"},
        {request("HEAD", "/nope", host), "HTTP/1.1 404 Not Found", "not found"},  // error bodies go out for HEAD too
    };
    for (const auto& c : cases) {
        auto got = http_exchange(s.at.port, c.request);
        ASSERT_TRUE(got) << c.request;
        EXPECT_EQ(test::status_line(*got), c.status) << c.request;
        EXPECT_EQ(test::body_of(*got), c.body) << c.request;
    }
    EXPECT_FALSE(s.server.served->load());
    // HOST in capitals with the exact value passes, and HEAD leaves the page servable.
    auto head = http_exchange(s.at.port, request("HEAD", s.at.route, "HOST:  " + s.host + " "));
    ASSERT_TRUE(head);
    EXPECT_EQ(test::status_line(*head), "HTTP/1.1 200 OK");
    // HEAD announces the length of the page, 29, but sends no body. Blanks around the Host value
    // were accepted too.
    EXPECT_NE(head->find("Content-Length: " + std::to_string(PAGE.size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(test::body_of(*head), "");
    EXPECT_FALSE(s.server.served->load());
    auto get = http_exchange(s.at.port, request("GET", s.at.route, host));
    ASSERT_TRUE(get);
    EXPECT_EQ(test::body_of(*get), PAGE);
    // After the GET has used the page up, HEAD gets the error body like the other refusals.
    auto late_head = http_exchange(s.at.port, request("HEAD", s.at.route, host));
    EXPECT_EQ(test::body_of(late_head.value_or("")), "gone");
}

TEST(PrintServer, DropsSilentOversizedAndNonUtf8ClientsWithoutAnAnswer) {
    PrintServerLimits limits;
    limits.receive_timeout = 1s;  // the other clients send at once; a busy machine may still pause them
    auto s = start(limits);
    int silent = test::connect_to(s.at.port);
    // The 30 s limit is far above the server's 1 s, so no value here would mean that the server
    // kept the connection open.
    auto nothing = test::read_until_closed(silent, 30s);
    ::close(silent);
    ASSERT_TRUE(nothing);  // closed by the server's receive time-out
    EXPECT_EQ(*nothing, "");

    auto oversized = http_exchange(s.at.port, "GET " + std::string(17000, 'a'));
    // An empty string means the server closed in an orderly way without a word. A time-out, a
    // failed connection or a reset before any data gives no value, which turns into "<open>" and
    // fails.
    EXPECT_EQ(oversized.value_or("<open>"), "");
    // The byte 0xff cannot occur in UTF-8. The rest of the request is valid, so that byte alone
    // must get it dropped.
    auto bad_bytes = http_exchange(s.at.port, "GET " + s.at.route + " HTTP/1.1\r\nHost: " + s.host + "\r\nX: \xff\r\n\r\n");
    EXPECT_EQ(bad_bytes.value_or("<open>"), "");

    // The page is still there after all of it.
    auto get = http_exchange(s.at.port, request("GET", s.at.route, "Host: " + s.host));
    EXPECT_EQ(test::body_of(get.value_or("")), PAGE);
}

TEST(PrintServer, GoesAwayAfterItsLifetimes) {
    // Each server gets only the short lifetime it is tested for: a busy
    // machine may take longer than any short unserved life to send the GET.
    PrintServerLimits short_served;
    short_served.served_life = 200ms;
    auto served = start(short_served);
    ASSERT_TRUE(http_exchange(served.at.port, request("GET", served.at.route, "Host: " + served.host)));
    // Each probe is a fresh connection, so this waits until the listening socket itself is gone.
    EXPECT_TRUE(test::eventually([&] { return !test::port_open(served.at.port); }));

    PrintServerLimits short_unserved;
    short_unserved.unserved_life = 300ms;
    auto unserved = start(short_unserved);
    // No request is sent here. The probes connect and hang up, which must not count as serving the
    // page.
    EXPECT_TRUE(test::eventually([&] { return !test::port_open(unserved.at.port); }));
    EXPECT_FALSE(unserved.server.served->load());
}

TEST(PrintServer, AClientThatHangsUpMidPageLeavesItServable) {
    // 8 << 20 is 8388608 bytes, so a client that reads at most 1024 of them and closes leaves
    // nearly the whole page unread.
    std::string big(8 << 20, 'x');
    PrintServerLimits limits;
    limits.send_timeout = 2s;  // long enough for a reader slowed by a busy machine
    auto s = start_print_server(big, std::string(CSP), limits);
    ASSERT_TRUE(s);
    auto at = test::parse_address(s->url);
    std::string host = "Host: 127.0.0.1:" + std::to_string(at.port);
    int fd = test::connect_to(at.port);
    std::string req = request("GET", at.route, host);
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    char buf[1024];
    // Received bytes prove that the answer had begun; closing earlier would test a client that
    // left before it was served.
    ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
    ::close(fd);  // gone before the page was through
    auto again = http_exchange(at.port, req);
    ASSERT_TRUE(again);
    EXPECT_EQ(test::body_of(*again).size(), big.size());
    EXPECT_TRUE(test::eventually([&] { return s->served->load(); }));
}

// A local client that sends its request head a byte at a time, each byte
// within the receive time-out, is dropped at the head's deadline, so the
// browser's request behind it gets the page.
TEST(PrintServer, ATricklingClientDoesNotHoldBackTheNextRequest) {
    PrintServerLimits limits;
    limits.receive_timeout = 400ms;
    limits.head_deadline = 600ms;
    auto s = start(limits);
    // Both flags are shared with the thread, hence atomic. The main thread asks for the page only
    // after the first byte went out, so the slow client is already connected.
    std::atomic<bool> started{false}, dropped{false};
    std::thread trickler([&] {
        int fd = test::connect_to(s.at.port);
        const std::string head = request("GET", s.at.route, "Host: " + s.host);
        // Paced below the receive time-out, for up to 20 s in all.
        for (int i = 0; i < 100; ++i) {
            // i % 8 repeats the first eight characters, "GET /pri", so no line end is ever sent
            // and the head stays unfinished. MSG_NOSIGNAL turns a write to a closed connection
            // into an error instead of a signal that would end the test program.
            if (::send(fd, head.data() + (i % 8), 1, MSG_NOSIGNAL) != 1) break;
            started = true;
            pollfd p{fd, POLLIN, 0};
            // The poll is also the pause between bytes: 200 ms, below the 400 ms receive time-out,
            // so only the 600 ms head deadline can end this client.
            if (::poll(&p, 1, 200) > 0) break;  // the server closed it
        }
        dropped = true;
        ::close(fd);
    });
    EXPECT_TRUE(test::eventually([&] { return started.load(); }));  // first in the queue
    const auto asked = std::chrono::steady_clock::now();
    auto get = http_exchange(s.at.port, request("GET", s.at.route, "Host: " + s.host));
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(test::body_of(get.value_or("")), PAGE);
    // 8 s leaves room for a busy machine but is well under the 20 s the slow client could last, so
    // merely waiting for it to give up would fail.
    EXPECT_LT(waited, 8s);
    // The thread uses locals of this test by reference, so it must end before they do.
    trickler.join();
    EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace bw
