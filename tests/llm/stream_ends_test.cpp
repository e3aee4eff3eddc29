// How a streamed answer ends, for both HTTPS providers against the loopback
// fake server: only the provider's final event makes a finished answer;
// every other end keeps what arrived and reports it as incomplete (or as an
// error when nothing readable came), and an answer or a line past its cap
// stops the run with memory staying bounded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "i18n/unicode.h"
#include "llm/anthropic.h"
#include "llm/fake_http_server.h"
#include "llm/http_stream.h"
#include "llm/openai/openai_client.h"
#include "llm/worker/ai_job.h"
#include "llm_test_support.h"

namespace bw {
namespace {

using test::FakeHttpServer;
using test::Piece;
using test::sse_data;
using namespace std::chrono_literals;

// One provider's dialect: what opens an answer, how a piece of its text
// looks, and its final event.
struct Dialect {
    const char* name;
    std::string opening;
    std::string (*text_event)(std::string_view text);
    std::string final_event;
    std::string limit_end;  // the answer stopped at the output limit, with its final event
    void (*stream)(const AiRequest&, EventSink&, const CancelFlag&, const HttpSettings&);
    Provider provider;
};

std::string openai_text(std::string_view t) {
    return sse_data(R"({"type":"response.output_text.delta","delta":")" + std::string(t) + "\"}");
}
std::string anthropic_text(std::string_view t) {
    return sse_data(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":")" + std::string(t) + "\"}}");
}

// Anthropic's text only counts inside a text block.
const Dialect DIALECTS[] = {
    {"openai", "", openai_text, sse_data(R"({"type":"response.completed","response":{}})"),
     sse_data(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"max_output_tokens"}}})"),
     stream_openai, Provider::OpenAiApi},
    {"anthropic", sse_data(R"({"type":"content_block_start","content_block":{"type":"text"}})"), anthropic_text,
     sse_data(R"({"type":"message_stop"})"),
     sse_data(R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"}})") + sse_data(R"({"type":"message_stop"})"),
     stream_anthropic, Provider::AnthropicApi},
};

AiRequest request_for(const Dialect& d, const FakeHttpServer& server) {
    AiRequest r;
    r.provider = d.provider;
    r.model = "m";
    r.api_key = "k";
    r.base_url = server.base_url();
    r.max_tokens = 100;
    return r;
}

// Runs the client into an assistant slot, as the frame drains it.
AssistantState run_into_slot(const Dialect& d, FakeHttpServer& server, HttpSettings http = {}) {
    http.anthropic_base = server.base_url();
    AssistantState state;
    AiJobHooks hooks;
    hooks.run = [&](const AiRequest& r, EventSink& sink, const CancelFlag& cancel) { d.stream(r, sink, cancel, http); };
    hooks.start_thread = [](std::function<void()> body) { body(); };  // on this thread: done when it returns
    start_ai_job(state, {}, request_for(d, server), "organize", "a.md", ApplyMode::ReplaceNote, hooks);
    drain_ai_events(state, std::chrono::steady_clock::now());
    return state;
}

struct EndCase {
    const char* name;
    std::vector<Piece> (*script)(const Dialect&);
    AssistantStatus status;
    std::string result;
    std::string why;  // the reason (Incomplete) or the error (Failed); prefix match
};

TEST(StreamEnds, OnlyTheFinalEventFinishesAnAnswer) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const EndCase cases[] = {
        {"final event",
         [](const Dialect& d) {
             return std::vector<Piece>{Piece::bytes(test::sse_head()),
                                       Piece::bytes(d.opening + d.text_event("Hello") + d.final_event)};
         },
         AssistantStatus::Done, "Hello", ""},
        {"cut at the output limit",
         [](const Dialect& d) {
             return std::vector<Piece>{Piece::bytes(test::sse_head()),
                                       Piece::bytes(d.opening + d.text_event("Hal") + d.limit_end)};
         },
         AssistantStatus::Incomplete, "Hal", "the output reached the token limit (max_"},
        {"clean end without it",
         [](const Dialect& d) {
             return std::vector<Piece>{Piece::bytes(test::sse_head()), Piece::bytes(d.opening + d.text_event("Hal"))};
         },
         AssistantStatus::Incomplete, "Hal", "the connection closed before the answer was complete"},
        {"reset mid-body",
         [](const Dialect& d) {
             std::string body = d.opening + d.text_event("Hal");
             return std::vector<Piece>{Piece::bytes(test::promised_head(body.size() + 500)), Piece::bytes(body),
                                       Piece::bytes("data: {\"type\":")};
         },
         AssistantStatus::Incomplete, "Hal", "the connection broke off ("},
        {"stall past the time-out",
         [](const Dialect& d) {
             return std::vector<Piece>{Piece::bytes(test::sse_head()), Piece::bytes(d.opening + d.text_event("Hal")),
                                       Piece::stall()};
         },
         AssistantStatus::Incomplete, "Hal", "the connection broke off (Timeout was reached)"},
        {"cut inside a UTF-8 character",
         [](const Dialect& d) {
             std::string half = d.text_event("caf\xC3\xA9");  // é: cut between its two bytes below
             half.resize(half.find("\xC3") + 1);
             return std::vector<Piece>{Piece::bytes(test::sse_head()),
                                       Piece::bytes(d.opening + d.text_event("caf") + half)};
         },
         AssistantStatus::Incomplete, "caf", "the connection closed before the answer was complete"},
        {"only garbage lines",
         [](const Dialect&) {
             return std::vector<Piece>{Piece::bytes(test::sse_head()),
                                       Piece::repeat("data: {not json\nnoise \xFF\xFE\n\n", 2000)};
         },
         AssistantStatus::Failed, "", "No readable answer arrived ("},
    };
    for (const Dialect& d : DIALECTS) {
        for (const EndCase& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.name);
            FakeHttpServer server;
            server.script(c.script(d));
            // Only the stalling server should meet the read time-out; the
            // others get one a busy machine cannot reach by accident.
            HttpSettings quick;
            quick.read_timeout = std::string_view(c.name) == "stall past the time-out" ? 300ms : 20s;
            AssistantState s = run_into_slot(d, server, quick);
            EXPECT_EQ(s.status, c.status);
            EXPECT_EQ(s.result, c.result);
            const std::string& why = c.status == AssistantStatus::Failed ? s.error.value_or("") : s.ended_early;
            EXPECT_TRUE(why.starts_with(c.why)) << why;
            EXPECT_TRUE(text::is_valid_utf8(s.result));
            if (c.status == AssistantStatus::Done) EXPECT_TRUE(s.ended_early.empty());
        }
    }
}

// The peak resident memory of this process so far, in bytes.
std::size_t peak_memory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// 256 MiB offered in each case: a client without caps would hold all of it.
TEST(StreamEnds, AnAnswerOrALinePastItsCapStopsWithMemoryBounded) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string chunk(64 * 1024, 'x');
    for (const Dialect& d : DIALECTS) {
        SCOPED_TRACE(d.name);
        FakeHttpServer server;
        // Many ordinary deltas: the answer passes its cap.
        server.script({Piece::bytes(test::sse_head()), Piece::bytes(d.opening),
                       Piece::repeat(d.text_event(chunk), 4096)});
        std::size_t before = peak_memory();
        AssistantState s = run_into_slot(d, server);
        EXPECT_EQ(s.status, AssistantStatus::Incomplete);
        EXPECT_EQ(s.ended_early, answer_too_long_text());
        EXPECT_EQ(answer_too_long_text(), "the answer passed the 2 MiB limit");
        EXPECT_LE(s.result.size(), MAX_ANSWER_BYTES);
        EXPECT_GE(s.result.size(), MAX_ANSWER_BYTES - chunk.size());
        EXPECT_LT(peak_memory() - before, 48u << 20);

        // One endless line after a first piece of text.
        server.script({Piece::bytes(test::sse_head()), Piece::bytes(d.opening + d.text_event("Start")),
                       Piece::bytes("data: {\"delta\":\""), Piece::repeat(chunk, 4096)});
        before = peak_memory();
        s = run_into_slot(d, server);
        EXPECT_EQ(s.status, AssistantStatus::Incomplete);
        EXPECT_EQ(s.result, "Start");
        EXPECT_EQ(s.ended_early, "a line of the reply passed the 8 MiB limit");
        EXPECT_LT(peak_memory() - before, 48u << 20);
    }
}

}  // namespace
}  // namespace bw
