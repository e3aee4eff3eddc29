// The OpenAI Responses client against the loopback fake server.
#include <gtest/gtest.h>

#include "llm/fake_http_server.h"
#include "llm/http_stream.h"
#include "llm/openai/openai_client.h"
#include "llm_test_support.h"

namespace bw {
namespace {

using test::FakeHttpServer;
using test::Piece;
using test::sse_data;
using test::StreamCase;
using namespace std::chrono_literals;

// The port in the base URL is the one the fake server listens on, so the server must exist first.
// The short values are there to be matched in the recorded request: "S" and "U" must come out as
// different members of the body.
AiRequest request_for(const FakeHttpServer& server, std::string base_suffix = "/v1") {
    AiRequest r;
    r.provider = Provider::OpenAiApi;
    r.model = "gpt-6-astra";
    r.api_key = "k";
    r.base_url = server.base_url() + base_suffix;
    r.system_prompt = "S";
    r.user_prompt = "U";
    r.effort = "low";
    r.max_tokens = 100;
    return r;
}

// Drives the client to its end, then returns what it sent. collect_events destroys the sink before
// it drains the channel without waiting, so an event sent after stream_openai returns would be
// missed. The cancel flag stays false throughout, so a stream ends here by its content, by a
// closed connection or by a timeout.
std::vector<AiEvent> run(const AiRequest& r, HttpSettings http = {}) {
    CancelFlag cancel{false};
    return test::collect_events([&](EventSink& sink) { stream_openai(r, sink, cancel, http); });
}

TEST(OpenAiRequest, UrlBodyAndHeaders) {
    FakeHttpServer server;
    // One response.completed event must yield two events: the token counts as usage, then done
    // with the text "completed".
    server.script({Piece::bytes(test::sse_head()),
                   Piece::bytes(sse_data(R"({"type":"response.completed","response":{"usage":{"input_tokens":1,"output_tokens":2}}})"))});
    // The base ends in two slashes, and the target must still be "/v1/responses": trailing slashes
    // are dropped before the path is joined on.
    AiRequest r = request_for(server, "/v1//");
    EXPECT_EQ(run(r), (std::vector<AiEvent>{AiEvent::usage(1, 2), AiEvent::done("completed")}));
    auto req = server.request(0);
    EXPECT_EQ(req.target, "/v1/responses");
    // The body is compared as plain text, so member order and the absence of spaces count as well
    // as the values. A new request field or another serializer setting fails here even if the JSON
    // means the same.
    EXPECT_EQ(req.body,
              R"({"input":"U","instructions":"S","max_output_tokens":100,"model":"gpt-6-astra",)"
              R"("reasoning":{"effort":"low"},"store":false,"stream":true})");
    // Other headers on the connection are left out of the comparison. The three picked ones keep
    // the order in which they arrived, and the names are matched in lower case exactly, so a
    // differently cased "Accept" would be skipped and the list would come out short.
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& [k, v] : req.headers)
        if (k == "content-type" || k == "authorization" || k == "accept") ours.emplace_back(k, v);
    EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::string>>{
                        {"content-type", "application/json"}, {"authorization", "Bearer k"}, {"accept", "text/event-stream"}}));

    // Asking for thinking adds the "summary" member beside "effort". The body is built directly
    // this time, with no connection, and only the part that changes is searched for.
    r.show_thinking = true;
    EXPECT_NE(openai_request_body(r).find(R"("reasoning":{"effort":"low","summary":"auto"})"), std::string::npos);
    EXPECT_EQ(openai_responses_url("https://gw.example/v1"), "https://gw.example/v1/responses");
}

TEST(OpenAiStream, RecordedStreams) {
    // The expected messages are the English ones, so the language is pinned for this test; the
    // guard's destructor sets English again on leaving.
    test::InterfaceLanguage english(ENGLISH_ROW);
    // A bare JSON member without outer braces. The cases splice it into the "response" object, and
    // the "}}" they append closes that object and the event.
    const std::string usage = R"("usage":{"input_tokens":10,"output_tokens":4})";
    // Rules the rows fix: an empty thinking delta is passed on while an empty text delta is
    // dropped, and an event after response.completed is ignored. An early end is Incomplete if
    // text has arrived and Error if not, and an empty delta does not count as text. An ended
    // response without usage reports 0 and 0, while a failed one sends no usage. For an error
    // event, the top-level message wins over the nested one, and the event type stands in when
    // neither exists.
    const StreamCase cases[] = {
        {"completed",
         sse_data(R"({"type":"response.reasoning_summary_text.delta","delta":""})") +
             sse_data(R"({"type":"response.reasoning_summary_text.delta","delta":"why"})") +
             sse_data(R"({"type":"response.output_text.delta","delta":"Hel"})") +
             sse_data(R"({"type":"response.output_text.delta","delta":""})") +
             sse_data(R"({"type":"response.output_text.delta","delta":"lo"})") +
             sse_data(R"({"type":"response.completed","response":{)" + usage + "}}") +
             sse_data(R"({"type":"response.output_text.delta","delta":"after"})"),
         {AiEvent::thinking_delta(""), AiEvent::thinking_delta("why"), AiEvent::text_delta("Hel"),
          AiEvent::text_delta("lo"), AiEvent::usage(10, 4), AiEvent::done("completed")}},
        {"incomplete at the limit after text",
         sse_data(R"({"type":"response.output_text.delta","delta":"x"})") +
             sse_data(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"max_output_tokens"},)" +
                  usage + "}}"),
         {AiEvent::text_delta("x"), AiEvent::usage(10, 4),
          AiEvent::incomplete("the output reached the token limit (max_output_tokens); raise it in Settings")}},
        {"incomplete at the limit before text",
         sse_data(R"({"type":"response.output_text.delta","delta":""})") +
             sse_data(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"max_output_tokens"}}})"),
         {AiEvent::usage(0, 0), AiEvent::error("The response ended early (max_output_tokens)")}},
        {"incomplete for another reason",
         sse_data(R"({"type":"response.output_text.delta","delta":"x"})") +
             sse_data(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"content_filter"}}})"),
         {AiEvent::text_delta("x"), AiEvent::usage(0, 0), AiEvent::incomplete("content_filter")}},
        {"incomplete for another reason before text",
         sse_data(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"content_filter"}}})"),
         {AiEvent::usage(0, 0), AiEvent::error("The response ended early (content_filter)")}},
        {"incomplete without details", sse_data(R"({"type":"response.incomplete","response":{}})"),
         {AiEvent::usage(0, 0), AiEvent::error("The response ended early (incomplete)")}},
        {"failed", sse_data(R"({"type":"response.failed","response":{"error":{"message":"server_error"}}})"),
         {AiEvent::error("API error: server_error")}},
        {"failed without a message", sse_data(R"({"type":"response.failed","response":{"error":{"message":3}}})"),
         {AiEvent::error("API error: response.failed")}},
        {"error with a top-level message", sse_data(R"({"type":"error","message":"bad","error":{"message":"no"}})"),
         {AiEvent::error("API error: bad")}},
        {"error with a nested message", sse_data(R"({"type":"error","error":{"message":"nested"}})"),
         {AiEvent::error("API error: nested")}},
        {"error without any", sse_data(R"({"type":"error"})"), {AiEvent::error("API error: error")}},
        {"closed after deltas", sse_data(R"({"type":"response.output_text.delta","delta":"a"})"),
         {AiEvent::text_delta("a"), AiEvent::incomplete("the connection closed before the answer was complete")}},
        {"empty body", "",
         {AiEvent::error("No readable answer arrived (the connection closed before the answer was complete)")}},
    };
    // One server handles the whole table. A script is queued just before its run, so the
    // connection that run makes takes the script of its own row.
    FakeHttpServer server;
    for (const auto& c : cases) {
        server.script({Piece::bytes(test::sse_head()), Piece::bytes(c.body)});
        EXPECT_EQ(run(request_for(server)), c.events) << c.name;
    }
}

TEST(OpenAiStream, ErrorsCutsAndStalls) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    FakeHttpServer server;
    // A refusal comes as an ordinary JSON reply, not as events. The error text joins the app's own
    // hint for status 401 with the provider's message, separated by a blank line.
    server.script({Piece::bytes(test::full_reply(401, R"({"error":{"message":"Incorrect API key"}})"))});
    EXPECT_EQ(run(request_for(server)),
              std::vector<AiEvent>{AiEvent::error(
                  "HTTP 401: The API key is invalid. Re-enter it in Settings.\n\nIncorrect API key")});

    // The head promises 100 bytes more than are sent, so the close counts as a broken transfer. In
    // the "closed after deltas" row no length was promised and the same close gives a different
    // text. The delta itself is a whole event and must still be delivered.
    const std::string delta = sse_data(R"({"type":"response.output_text.delta","delta":"half"})");
    server.script({Piece::bytes(test::promised_head(delta.size() + 100)), Piece::bytes(delta)});
    auto cut = run(request_for(server));
    // The size must hold before the elements are indexed, hence ASSERT. Only the start of the
    // second text is compared, which leaves the reason in the parentheses open.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], AiEvent::text_delta("half"));
    EXPECT_EQ(cut[1].kind, AiEvent::Kind::Incomplete);  // never Done
    EXPECT_TRUE(cut[1].text.starts_with("the connection broke off (")) << cut[1].text;

    // The stalled connection stays open until the server is destroyed at the end of the test, so
    // it is the read timeout that has to end this run. Text received before the silence is kept,
    // and the result is Incomplete, not Error.
    server.script({Piece::bytes(test::sse_head()), Piece::bytes(delta), Piece::stall()});
    HttpSettings quick;
    quick.read_timeout = 1s;  // short, yet longer than a busy machine's delay before the first bytes
    EXPECT_EQ(run(request_for(server), quick),
              (std::vector<AiEvent>{AiEvent::text_delta("half"),
                                    AiEvent::incomplete(connection_broke_text("Timeout was reached"))}));
}

}  // namespace
}  // namespace bw
