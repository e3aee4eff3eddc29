// The Anthropic Messages client against the loopback fake server: the exact
// request, the event sequences of recorded streams (split at every byte),
// error statuses, cut and stalled streams, a slow trickle and a cancel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "llm/anthropic.h"
#include "llm/fake_http_server.h"
#include "llm/http_stream.h"
#include "llm_test_support.h"

namespace bw {
namespace {

using test::FakeHttpServer;
using test::Piece;
using test::sse_data;
using test::StreamCase;
using namespace std::chrono_literals;

// The request shared by the tests in this file. Its values appear word for word in the body
// expected by ExactBodyAndHeaders, so a change here has to be made there too. Tests that need
// something else change the returned copy.
AiRequest request_for(std::string model = "claude-opus-5") {
    AiRequest r;
    r.provider = Provider::AnthropicApi;
    r.model = std::move(model);
    r.api_key = "sk-test";
    r.system_prompt = "S";
    r.user_prompt = "U";
    r.effort = "medium";
    r.max_tokens = 32768;
    return r;
}

// Sends one request to the fake server and returns the events it produced, in order. The server
// needs its script beforehand. The settings are taken by value, so a caller can pass its own
// time-outs, but the base address is overwritten with the server's. The cancel flag stays unset; a
// test that cancels has to call stream_anthropic itself.
std::vector<AiEvent> run(FakeHttpServer& server, const AiRequest& r = request_for(), HttpSettings http = {}) {
    http.anthropic_base = server.base_url();
    CancelFlag cancel{false};
    return test::collect_events([&](EventSink& sink) { stream_anthropic(r, sink, cancel, http); });
}

// A recorded stream: event names, a ping, a comment, CRLF endings, a thinking
// block, a text block with a multi-byte character.
const std::string NORMAL_STREAM =
    "event: message_start\r\n"
    "data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":25}}}\r\n\r\n"
    ": keep-alive\n\n" +
    sse_data(R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":""}})") +
    sse_data(R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"Hm"}})") +
    sse_data(R"({"type":"content_block_stop","index":0})") +
    sse_data(R"({"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}})") +
    sse_data(R"({"type":"ping"})") +
    sse_data(R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"日本"}})") +
    sse_data(R"({"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"lo"}})") +
    sse_data(R"({"type":"content_block_stop","index":1})") +
    sse_data(R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":15}})") +
    sse_data(R"({"type":"message_stop"})");

// What NORMAL_STREAM has to become. The usage joins two places of the stream, 25 input tokens from
// message_start and 15 output tokens from message_delta, and is sent once, just before the end.
// The stop reason travels with the done event. The ping, the comment line and the starts and stops
// of blocks produce no events.
const std::vector<AiEvent> NORMAL_EVENTS = {AiEvent::thinking_delta("Hm"), AiEvent::text_delta("日本"),
                                            AiEvent::text_delta("lo"), AiEvent::usage(25, 15),
                                            AiEvent::done("end_turn")};

TEST(AnthropicRequest, ExactBodyAndHeaders) {
    FakeHttpServer server;
    server.script({Piece::bytes(test::sse_head()), Piece::bytes(NORMAL_STREAM)});
    ::setenv("https_proxy", "http://127.0.0.1:1", 1);  // must be ignored
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    // Both proxy variables are set only around this call and removed before the checks, so they do
    // not reach later tests in the same process.
    auto events = run(server);
    ::unsetenv("https_proxy");
    ::unsetenv("http_proxy");
    EXPECT_EQ(events, NORMAL_EVENTS);
    auto req = server.request(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/v1/messages");
    // The body is compared as text, so the order of the keys counts: they are alphabetical at
    // every level, and a new field has to be placed accordingly. The display value is "omitted"
    // because the request does not ask to show the thinking.
    EXPECT_EQ(req.body,
              R"({"max_tokens":32768,"messages":[{"content":"U","role":"user"}],"model":"claude-opus-5",)"
              R"("output_config":{"effort":"medium"},"stream":true,)"
              R"("system":[{"cache_control":{"type":"ephemeral"},"text":"S","type":"text"}],)"
              R"("thinking":{"display":"omitted","type":"adaptive"}})");
    // Keeps only the headers the client sets on purpose, since an HTTP library adds others such as
    // Host. The list is a vector, so the order and any repetition of these four are checked as
    // well.
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& [k, v] : req.headers)
        if (k == "content-type" || k == "x-api-key" || k == "anthropic-version" || k == "accept") ours.emplace_back(k, v);
    EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::string>>{{"content-type", "application/json"},
                                                                       {"x-api-key", "sk-test"},
                                                                       {"anthropic-version", "2023-06-01"},
                                                                       {"accept", "text/event-stream"}}));
    EXPECT_FALSE(req.header("expect"));
    EXPECT_FALSE(req.header("user-agent"));
}

TEST(AnthropicRequest, ALargeBodyGoesOutWithoutExpectContinue) {
    FakeHttpServer server;
    server.script({Piece::bytes(test::sse_head()), Piece::bytes(NORMAL_STREAM)});
    AiRequest r = request_for();
    // 2 << 20 is 2,097,152 bytes. HTTP libraries may add "Expect: 100-continue" to a body of this
    // size and then wait for an interim reply before sending it, which would delay each long note.
    r.user_prompt = std::string(2 << 20, 'n');
    EXPECT_EQ(run(server, r), NORMAL_EVENTS);
    auto req = server.request(0);
    EXPECT_FALSE(req.header("expect"));
    // Building the body again gives the full text to compare with, so a body cut short on the way
    // would show.
    EXPECT_EQ(req.body, anthropic_request_body(r));
}

TEST(AnthropicRequest, OlderModelsGetNeitherEffortNorThinking) {
    struct Case {
        const char* model;
        bool older;
    };
    // The version may stand before or after the model family, and a trailing 5 decides nothing:
    // claude-sonnet-4-5 is older, claude-sonnet-5 is not.
    for (auto c : {Case{"claude-haiku-4", true}, Case{"claude-3-5-sonnet", true}, Case{"claude-sonnet-4-5", true},
                   Case{"claude-opus-5", false}, Case{"claude-sonnet-5", false}}) {
        AiRequest r = request_for(c.model);
        // Thinking is asked for in every row, so its absence from an older model's body comes from
        // the model and not from the request.
        r.show_thinking = true;
        std::string body = anthropic_request_body(r);
        EXPECT_EQ(is_older_anthropic_model(c.model), c.older) << c.model;
        EXPECT_EQ(body.find("output_config") == std::string::npos, c.older) << body;
        // A search of the whole body is enough, because neither the prompts nor the model names
        // contain the word.
        EXPECT_EQ(body.find("thinking") == std::string::npos, c.older) << body;
        if (!c.older) {
            EXPECT_NE(body.find(R"("thinking":{"display":"summarized","type":"adaptive"})"), std::string::npos);
        }
    }
}

TEST(AnthropicStream, SameEventsWhereverTheStreamIsSplit) {
    FakeHttpServer server;
    // Split the small stream at every byte into two writes.
    const std::string stream = sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})") +
                               sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"日本"}})") +
                               sse_data(R"({"type":"message_stop"})");
    // Both ends are included, so the first and last rounds have an empty piece. The cuts between
    // them fall inside the "data:" prefix, inside the JSON, between the two line feeds that end an
    // event, and inside the three bytes of a character, where decoding each piece by itself would
    // give replacement characters.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        server.script({Piece::bytes(test::sse_head()), Piece::bytes(stream.substr(0, cut)),
                       Piece::bytes(stream.substr(cut))});
        // This stream has neither token counts nor a stop reason, so the usage is zero for both
        // and the done event carries an empty reason.
        EXPECT_EQ(run(server), (std::vector<AiEvent>{AiEvent::text_delta("日本"), AiEvent::usage(0, 0),
                                                     AiEvent::done("")}))
            << "cut at " << cut;
    }
}

TEST(AnthropicStream, RecordedStreams) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    // Opens a text block. Text deltas count only while such a block is open, so rows that expect
    // text have to send this first.
    const std::string text_block = sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})");
    // A delta has to fit the open block: "early" comes before any block and both "no" deltas are
    // of the wrong type, which leaves "yes". Stopping at max_tokens gives Incomplete if text
    // arrived and Error if none did. A stop reason of end_turn is not enough for Done without
    // message_stop. The uppercase "DATA:" line is not read as data, so the error in it is not
    // reported. A negative token count is taken as zero.
    const StreamCase cases[] = {
        {"deltas outside their block are ignored",
         sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"early"}})") +
             sse_data(R"({"type":"content_block_start","content_block":{"type":"thinking"}})") +
             sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"no"}})") + text_block +
             sse_data(R"({"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"no"}})") +
             sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"yes"}})") +
             sse_data(R"({"type":"message_stop"})"),
         {AiEvent::text_delta("yes"), AiEvent::usage(0, 0), AiEvent::done("")}},
        {"skipped data lines",
         text_block + "data: [DONE]\n\ndata:\n\ndata: {not json\n\nDATA: {\"type\":\"error\"}\n\n" +
             "data:{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"x\"}}  \n\n" +
             sse_data(R"({"type":"message_stop"})"),
         {AiEvent::text_delta("x"), AiEvent::usage(0, 0), AiEvent::done("")}},
        {"max_tokens leaves the answer unfinished",
         text_block + sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"cut"}})") +
             sse_data(R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":{"output_tokens":9}})") +
             sse_data(R"({"type":"message_stop"})"),
         {AiEvent::text_delta("cut"), AiEvent::usage(0, 9),
          AiEvent::incomplete("the output reached the token limit (max_tokens); raise it in Settings")}},
        {"max_tokens before any text",
         sse_data(R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"}})") + sse_data(R"({"type":"message_stop"})"),
         {AiEvent::usage(0, 0),
          AiEvent::error("No readable answer arrived (the output reached the token limit (max_tokens); raise it in "
                         "Settings)")}},
        {"refusal",
         sse_data(R"({"type":"message_start","message":{"usage":{"input_tokens":7}}})") +
             sse_data(R"({"type":"message_delta","delta":{"stop_reason":"refusal"}})") + sse_data(R"({"type":"message_stop"})"),
         {AiEvent::usage(7, 0),
          AiEvent::error("The model declined to answer (stop_reason: refusal). Rephrase the request or choose another "
                         "model.")}},
        {"error event",
         text_block + sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"so far"}})") +
             sse_data(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})") +
             sse_data(R"({"type":"message_stop"})"),
         {AiEvent::text_delta("so far"), AiEvent::error("API error: Overloaded")}},
        {"error event without a message", sse_data(R"({"type":"error","error":{}})"),
         {AiEvent::error("API error: Unknown error")}},
        {"clean end without message_stop",
         sse_data(R"({"type":"message_start","message":{"usage":{"input_tokens":-3}}})") + text_block +
             sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"a"}})") +
             "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}",  // last line, no LF
         {AiEvent::text_delta("a"), AiEvent::usage(0, 0),
          AiEvent::incomplete("the connection closed before the answer was complete")}},
        {"invalid UTF-8 is replaced",
         text_block + "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"a\xFF\"}}\n\n" +
             sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"b"}})") +
             sse_data(R"({"type":"message_stop"})"),
         {AiEvent::text_delta("a\xEF\xBF\xBD"), AiEvent::text_delta("b"), AiEvent::usage(0, 0), AiEvent::done("")}},
        {"empty body", "",
         {AiEvent::usage(0, 0),
          AiEvent::error("No readable answer arrived (the connection closed before the answer was complete)")}},
    };
    FakeHttpServer server;
    // Whole lists are compared, so extra events fail too. After the "Overloaded" error, for
    // example, the message_stop that follows may add neither usage nor a done event, and the text
    // received earlier stays in the list.
    for (const auto& c : cases) {
        server.script({Piece::bytes(test::sse_head()), Piece::bytes(c.body)});
        EXPECT_EQ(run(server), c.events) << c.name;
    }
}

TEST(AnthropicStream, MaxTokensReasonInJapanese) {
    test::InterfaceLanguage japanese(JAPANESE_ROW);
    FakeHttpServer server;
    server.script({Piece::bytes(test::sse_head()),
                   Piece::bytes(sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})") +
                                sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"半分"}})") +
                                sse_data(R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"}})") +
                                sse_data(R"({"type":"message_stop"})"))});
    auto events = run(server);
    // Stops the test here if an event is lacking, since the lines below read the list by index.
    // The event between the two checked ones is the usage.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], AiEvent::text_delta("半分"));
    // The same stop reason as in the English row of RecordedStreams; only the interface language
    // in force during the run differs.
    EXPECT_EQ(events[2], AiEvent::incomplete("出力がトークン上限（max_tokens）に達しました。設定で上限を上げてください"));
}

TEST(AnthropicStream, ErrorStatusesAreExplained) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string long_body(1000, 'z');
    struct Case {
        int status;
        std::string body;
        std::string message;
    };
    // A status with an explanation gives that text, a blank line and then the detail; 418 and 302
    // have none and give the detail alone. The detail is the message inside the JSON error, or the
    // body itself if it is not such JSON, as with "slow down". An empty body leaves the blank line
    // at the end. Of the 1000 letters in the 418 row only the first 400 are kept.
    const Case cases[] = {
        {400, R"({"error":{"message":"bad model"}})", "HTTP 400: Bad request. Check the model name and settings.\n\nbad model"},
        {401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         "HTTP 401: The API key is invalid. Re-enter it in Settings.\n\ninvalid x-api-key"},
        {429, "slow down", "HTTP 429: Rate limited. Wait a moment and try again.\n\nslow down"},
        {500, "", "HTTP 500: The provider may be having a temporary outage. Try again later.\n\n"},
        {529, R"({"error":{"message":"Overloaded"}})",
         "HTTP 529: The provider may be having a temporary outage. Try again later.\n\nOverloaded"},
        {418, long_body, "HTTP 418: " + long_body.substr(0, 400)},
        {302, "", "HTTP 302: "},  // redirects are not followed
    };
    FakeHttpServer server;
    for (const auto& c : cases) {
        std::string reply = test::full_reply(c.status, c.body);
        // Puts the Location header right after the status line, the first place where a header may
        // stand, so that a client which follows redirects would have somewhere to go.
        if (c.status == 302) reply.insert(reply.find("\r\n") + 2, "Location: /elsewhere\r\n");
        server.script({Piece::bytes(reply)});
        // An error status gives this one event, with no usage and no done event around it.
        EXPECT_EQ(run(server), std::vector<AiEvent>{AiEvent::error(c.message)}) << c.status;
    }
    // One request for each row: a followed redirect or a repeated attempt would raise the count.
    EXPECT_EQ(server.request_count(), std::size(cases));
}

TEST(HttpErrorMessage, CountsCharactersNotBytes) {
    std::string body;
    // Each of these characters takes 3 bytes, so the body has 500 characters in 1500 bytes. The
    // limit of 400 characters keeps 1200 bytes; a limit of 400 bytes would keep 133 characters and
    // one stray byte.
    for (int i = 0; i < 500; ++i) body += "あ";
    std::string expected = "HTTP 418: ";
    for (int i = 0; i < 400; ++i) expected += "あ";
    EXPECT_EQ(http_error_message(418, body), expected);
    EXPECT_EQ(http_error_message(418, "bad\xFF"), "HTTP 418: bad\xEF\xBF\xBD");
}

TEST(AnthropicStream, NoListenerIsAConnectionFailure) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    uint16_t port;
    {
        // Exists only to obtain a port number. The server is destroyed at the end of the block, so
        // the port has no server of this test behind it when the client connects.
        FakeHttpServer closed;
        port = closed.port();
    }
    HttpSettings http;
    http.anthropic_base = "http://127.0.0.1:" + std::to_string(port);
    CancelFlag cancel{false};
    // Calls the client directly because run() takes its address from a live server.
    auto events = test::collect_events([&](EventSink& sink) { stream_anthropic(request_for(), sink, cancel, http); });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, AiEvent::Kind::Error);
    // Only the start and the end are compared, because the cause between them is worded by the
    // system or the HTTP library.
    EXPECT_TRUE(events[0].text.starts_with("Connection failed: ")) << events[0].text;
    EXPECT_TRUE(events[0].text.ends_with("\n(Check your network and proxy settings)")) << events[0].text;
}

// A stream cut by a read failure or a time-out must not look finished.
TEST(AnthropicStream, CutOrStalledStreamEndsIncompleteNotDone) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string start = sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})") +
                              sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"half"}})");
    FakeHttpServer server;
    // Cut: the reply promised more body than it sent, mid-event.
    server.script({Piece::bytes(test::promised_head(start.size() + 500)), Piece::bytes(start),
                   Piece::bytes("data: {\"type\":\"content_bl")});
    // The header promises 500 bytes beyond the complete events, but just 25 follow before the
    // connection ends. The half-written event is dropped, while the text before it is kept.
    auto cut = run(server);
    // A broken stream gives no usage event, unlike one that ends cleanly without message_stop.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], AiEvent::text_delta("half"));
    EXPECT_EQ(cut[1].kind, AiEvent::Kind::Incomplete);
    EXPECT_TRUE(cut[1].text.starts_with("the connection broke off (")) << cut[1].text;

    // Stall: the server goes silent past the read time-out.
    server.script({Piece::bytes(test::sse_head()), Piece::bytes(start), Piece::stall()});
    HttpSettings quick;
    quick.read_timeout = 1s;  // short, yet longer than a busy machine's delay before the first bytes
    auto stalled = run(server, request_for(), quick);
    ASSERT_EQ(stalled.size(), 2u);
    EXPECT_EQ(stalled[0], AiEvent::text_delta("half"));
    // The reason in the text is the HTTP library's own wording for a time-out, so this line
    // depends on that library. Here too the time-out ends the answer as Incomplete and keeps the
    // text already received.
    EXPECT_EQ(stalled[1], AiEvent::incomplete(connection_broke_text("Timeout was reached")));
}

TEST(AnthropicStream, ASlowTrickleWithinTheReadTimeOutFinishes) {
    FakeHttpServer server;
    std::vector<Piece> pieces = {Piece::bytes(test::sse_head()),
                                 Piece::bytes(sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})"))};
    std::vector<AiEvent> expected;
    // Twelve pieces 150 ms apart: longer in total than the read time-out,
    // never silent that long (with room for a busy machine's delays).
    for (int i = 0; i < 12; ++i) {
        // Twelve pauses of 150 ms make 1800 ms, more than the 1500 ms time-out set below. If the
        // time-out covered the whole transfer, it would strike at about the tenth pause; it has to
        // start anew whenever bytes arrive.
        pieces.push_back(Piece::pause_for(150ms));
        std::string t = std::to_string(i);
        // The raw string ends just inside the opening quote of the text value, and the last part
        // closes the quote and both braces. For i = 3 the end of the line reads "text":"3"}}.
        pieces.push_back(
            Piece::bytes(sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":")" + t + "\"}}")));
        expected.push_back(AiEvent::text_delta(t));
    }
    pieces.push_back(Piece::bytes(sse_data(R"({"type":"message_stop"})")));
    expected.push_back(AiEvent::usage(0, 0));
    expected.push_back(AiEvent::done(""));
    server.script(pieces);
    HttpSettings http;
    http.read_timeout = 1500ms;
    EXPECT_EQ(run(server, request_for(), http), expected);
}

TEST(AnthropicStream, CancelAnswersWithCancelledAndNoDone) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    FakeHttpServer server;
    // The gate holds back the second half of the reply until open_gate is called, so the test
    // decides when "two" and message_stop can arrive.
    server.script({Piece::bytes(test::sse_head()),
                   Piece::bytes(sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})") +
                                sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"one"}})")),
                   Piece::gate(),
                   Piece::bytes(sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"two"}})") +
                                sse_data(R"({"type":"message_stop"})"))});
    HttpSettings http;
    http.anthropic_base = server.base_url();
    CancelFlag cancel{false};
    auto [tx, rx] = make_channel<AiEvent>();
    // The stream needs its own thread because the test has to act in the middle of it. The request
    // settings and the flag are captured by reference and so have to live until the join. The
    // lambda is mutable because the sender is moved out of it into the sink.
    std::thread worker([&, tx = std::move(tx)]() mutable {
        // The sink owns the only sender, so the channel closes when the worker's body ends. That
        // is what ends the receiving loop below.
        EventSink sink{std::move(tx), {}};
        stream_anthropic(request_for(), sink, cancel, http);
    });
    // Waits until the first text has arrived, so the cancel hits a stream that is under way and
    // not one that has yet to connect.
    auto first = rx.recv();
    ASSERT_EQ(first.status, RecvStatus::Value);
    EXPECT_EQ(*first.value, AiEvent::text_delta("one"));
    // The flag is raised before the gate opens. In the other order the client could read the rest
    // of the reply first and finish with a done event.
    cancel.store(true);
    server.open_gate();
    std::vector<AiEvent> rest;
    for (auto got = rx.recv(); got.status == RecvStatus::Value; got = rx.recv()) rest.push_back(*got.value);
    worker.join();
    // The cancelled run reports itself with a single error event: "two" is not delivered although
    // the server sends it, and neither usage nor a done event follows.
    EXPECT_EQ(rest, std::vector<AiEvent>{AiEvent::error("Cancelled")});
}

}  // namespace
}  // namespace bw
