// The HTTPS clients load libcurl on their first request. One that cannot be
// loaded (not installed, or too old to have every function the client
// calls) ends the request like any other failure to connect, with the
// loader's reason, and sends nothing; the next request with the system's
// libcurl still goes through.
#include <gtest/gtest.h>

#include <functional>

#include "llm/anthropic.h"
#include "llm/fake_http_server.h"
#include "llm/openai/openai_client.h"
#include "llm_test_support.h"

namespace bw {
namespace {

using test::FakeHttpServer;
using test::Piece;
using test::sse_data;

using Client = std::function<void(const FakeHttpServer&, const HttpSettings&, EventSink&)>;

struct ClientCase {
    const char* name;
    Client run;
    std::string final_event;  // the server's last event, which finishes a run
};

const ClientCase CLIENTS[] = {
    {"Anthropic",
     [](const FakeHttpServer& server, const HttpSettings& settings, EventSink& sink) {
         AiRequest r;
         r.provider = Provider::AnthropicApi;
         r.model = "claude-opus-5";
         r.api_key = "sk-test";
         r.user_prompt = "U";
         HttpSettings http = settings;
         http.anthropic_base = server.base_url();
         CancelFlag cancel{false};
         stream_anthropic(r, sink, cancel, http);
     },
     sse_data(R"({"type":"message_stop"})")},
    {"OpenAI",
     [](const FakeHttpServer& server, const HttpSettings& settings, EventSink& sink) {
         AiRequest r;
         r.provider = Provider::OpenAiApi;
         r.model = "gpt-6-astra";
         r.api_key = "k";
         r.base_url = server.base_url() + "/v1";
         r.user_prompt = "U";
         CancelFlag cancel{false};
         stream_openai(r, sink, cancel, settings);
     },
     sse_data(R"({"type":"response.completed","response":{"usage":{"input_tokens":1,"output_tokens":2}}})")},
};

TEST(CurlOnFirstUse, ALibcurlThatCannotBeLoadedIsAConnectionFailure) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    struct Library {
        const char* name;
        const char* file;
        const char* reason;  // in the error shown
    };
    const Library libraries[] = {
        {"not installed", "libcurl-not-installed.so.4", "libcurl-not-installed.so.4: cannot open shared object file"},
        {"a library without libcurl's functions", "libz.so.1", "curl_global_init"},
    };
    for (const ClientCase& client : CLIENTS) {
        for (const Library& library : libraries) {
            SCOPED_TRACE(std::string(client.name) + ", " + library.name);
            FakeHttpServer server;
            server.script({Piece::bytes(test::sse_head()), Piece::bytes(client.final_event)});
            HttpSettings http;
            http.test_curl_library = library.file;
            auto failed = test::collect_events([&](EventSink& sink) { client.run(server, http, sink); });
            ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(failed);
            EXPECT_EQ(failed[0].kind, AiEvent::Kind::Error);
            EXPECT_TRUE(failed[0].text.starts_with("Connection failed: ")) << failed[0].text;
            EXPECT_NE(failed[0].text.find(library.reason), std::string::npos) << failed[0].text;
            EXPECT_TRUE(failed[0].text.ends_with("\n(Check your network and proxy settings)")) << failed[0].text;
            EXPECT_EQ(server.request_count(), 0u);

            auto done = test::collect_events([&](EventSink& sink) { client.run(server, HttpSettings{}, sink); });
            ASSERT_FALSE(done.empty());
            EXPECT_EQ(done.back().kind, AiEvent::Kind::Done) << ::testing::PrintToString(done);
            EXPECT_EQ(server.request_count(), 1u);
        }
    }
}

}  // namespace
}  // namespace bw
