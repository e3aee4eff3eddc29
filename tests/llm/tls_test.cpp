// The HTTPS path itself: a certificate authority and a server certificate for
// 127.0.0.1 made by the test, the CA handed to the client through the
// test-only seam, and the same server refused without it.
#include <gtest/gtest.h>

#include "llm/anthropic.h"
#include "llm/fake_http_server.h"
#include "llm_test_support.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

using test::Piece;

// Runs one openssl command and waits for it, so the files it writes are there for the next
// command. The working directory lets the arguments use bare file names. A command that can't be
// started and one that fails both give false.
bool openssl(std::vector<std::string> args, const std::filesystem::path& cwd) {
    SpawnOptions o;
    o.argv = {"/usr/bin/openssl"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.cwd = cwd;
    auto child = spawn_process(o);
    // The pid may only be read once the spawn is known to have worked; && keeps that order.
    return child && wait_child(child->pid).success();
}

// The order matters: the authority first, then the server's key and signing request, then the
// signature that joins them. Both client runs use the same server and request, so the trusted CA
// file is the one thing that differs between them.
TEST(Tls, StreamsOverHttpsWithTheTestAuthorityAndRefusesWithoutIt) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    test::TempDir dir;
    test::write_file(dir / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // -nodes leaves the key without a passphrase, so openssl doesn't stop to ask for one. ASSERT,
    // because the later commands need ca.key and ca.pem.
    ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                         "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=BrindleWick Test CA", "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                        dir.path()));
    // Without -x509 this writes a signing request, not a certificate.
    ASSERT_TRUE(openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                         "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                        dir.path()));
    ASSERT_TRUE(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
                        dir.path()));

    test::FakeHttpServer server(test::TlsFiles{dir / "server.pem", dir / "server.key"});
    // The text delta needs the block start before it to count, and message_stop is what makes the
    // answer finished. A blank line closes each event.
    const std::string stream =
        "data: {\"type\":\"content_block_start\",\"content_block\":{\"type\":\"text\"}}\n\n"
        "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"secure\"}}\n\n"
        "data: {\"type\":\"message_stop\"}\n\n";
    server.script({Piece::bytes(test::sse_head()), Piece::bytes(stream)});
    AiRequest r;
    r.model = "claude-opus-5";
    r.api_key = "sk-tls";
    HttpSettings http;
    http.anthropic_base = server.base_url();
    // Over plain HTTP the first run could pass without any certificate being checked.
    ASSERT_TRUE(http.anthropic_base.starts_with("https://"));
    CancelFlag cancel{false};

    http.test_ca_file = dir / "ca.pem";
    auto trusted = test::collect_events([&](EventSink& sink) { stream_anthropic(r, sink, cancel, http); });
    // The stream carries no token counts, yet a usage event with zeros is still expected before
    // the final one.
    EXPECT_EQ(trusted, (std::vector<AiEvent>{AiEvent::text_delta("secure"), AiEvent::usage(0, 0), AiEvent::done("")}));
    EXPECT_EQ(server.request(0).header("x-api-key"), "sk-tls");

    http.test_ca_file.clear();  // the system's store doesn't know the test CA
    auto refused = test::collect_events([&](EventSink& sink) { stream_anthropic(r, sink, cancel, http); });
    // Must hold before refused[0] is read: the failed handshake gives a single error event, with
    // no text and no done after it.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].kind, AiEvent::Kind::Error);
    EXPECT_TRUE(refused[0].text.starts_with("Connection failed: ")) << refused[0].text;
    EXPECT_EQ(server.request_count(), 1u);  // no request reached it
}

}  // namespace
}  // namespace bw
