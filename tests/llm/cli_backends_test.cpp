// Claude Code and Codex: the line parsers over recorded JSON lines, and whole
// runs of fake "claude" and "codex" programs found through the search
// folders that check their arguments, input, folder and environment.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "cli_test_support.h"
#include "llm/cli/cli_backends.h"
#include "llm/provider.h"
#include "llm/worker/ai_job.h"
#include "llm_test_support.h"
#include "support/env_var.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string HINT = "You may need to sign in again. Run the CLI in a terminal and log in.";

std::vector<AiEvent> parse_lines(void (*parser)(CliParserState&, EventSink&, std::string_view),
                                 const std::vector<std::string>& lines) {
    return test::collect_events([&](EventSink& sink) {
        CliParserState state;
        for (const auto& l : lines) parser(state, sink, l);
    });
}

struct ParseCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<AiEvent> events;
};

TEST(ParseClaudeCodeLine, RecordedOutputs) {
    const std::string text_start =
        R"({"type":"stream_event","event":{"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}}})";
    auto text_delta = [](std::string t) {
        return R"({"type":"stream_event","event":{"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":")" +
               t + "\"}}}";
    };
    const ParseCase cases[] = {
        {"deltas, then the result only finishes",
         {R"({"type":"system","subtype":"init"})",
          R"({"type":"stream_event","event":{"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":""}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"Hm"}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"no"}}})",
          R"({"type":"stream_event","event":{"type":"content_block_stop","index":0}})", text_start, text_delta("Hel"),
          text_delta("lo"), R"({"type":"assistant","message":{"content":[{"type":"text","text":"Hello"}]}})",
          R"({"type":"result","subtype":"success","is_error":false,"result":"Hello","stop_reason":"end_turn","usage":{"input_tokens":12,"output_tokens":5}})",
          R"({"type":"result","is_error":true,"result":"second"})"},
         {AiEvent::thinking_delta("Hm"), AiEvent::text_delta("Hel"), AiEvent::text_delta("lo"), AiEvent::usage(12, 5),
          AiEvent::done("end_turn")}},
        {"whole messages without deltas",
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"A"},{"type":"tool_use","id":"x"},{"type":"text","text":"B"}]}})",
          R"({"type":"assistant","message":{"content":[{"type":"thinking","thinking":"t"}]}})",
          R"({"type":"assistant","message":{"content":[{"type":"text","text":"AB2"}]}})",
          R"({"type":"result","is_error":false,"result":"Final"})"},
         {AiEvent::whole_text("AB"), AiEvent::whole_text("AB2"), AiEvent::whole_text("Final"), AiEvent::usage(0, 0),
          AiEvent::done("end_turn")}},
        {"sub-agent lines are ignored, null parent is handled",
         {R"({"type":"assistant","parent_tool_use_id":"toolu_1","message":{"content":[{"type":"text","text":"sub"}]}})",
          R"({"type":"assistant","parent_tool_use_id":null,"message":{"content":[{"type":"text","text":"main"}]}})",
          R"({"type":"result","parent_tool_use_id":"toolu_1","is_error":false,"result":"sub done"})",
          R"({"type":"result","is_error":false,"stop_reason":""})"},
         {AiEvent::whole_text("main"), AiEvent::usage(0, 0), AiEvent::done("")}},
        {"error result without text",
         {R"({"type":"result","is_error":true,"result":""})", R"({"type":"result","is_error":false,"result":"x"})"},
         {AiEvent::error("Claude Code: Claude Code error")}},
        {"error result with text", {R"({"type":"result","is_error":true,"result":"Credit balance too low"})"},
         {AiEvent::error("Claude Code: Credit balance too low")}},
        {"lines that don't parse are skipped",
         {"not json", "{\"type\":", "[1,2]", text_start, text_delta("ok"), R"({"type":"result"})"},
         {AiEvent::text_delta("ok"), AiEvent::usage(0, 0), AiEvent::done("end_turn")}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_lines(parse_claude_code_line, c.lines), c.events) << c.name;
}

TEST(ParseCodexLine, RecordedOutputs) {
    const ParseCase cases[] = {
        {"growing agent message",
         {R"({"type":"thread.started","thread_id":"t"})",
          R"({"type":"item.started","item":{"id":"i","type":"agent_message","text":""}})",
          R"({"type":"item.updated","item":{"id":"i","type":"agent_message","text":"Hel"}})",
          R"({"type":"item.completed","item":{"id":"r","type":"reasoning","text":"thinking"}})",
          R"({"type":"item.completed","item":{"id":"i","type":"agent_message","text":"Hello"}})",
          R"({"type":"turn.completed","usage":{"input_tokens":10,"cached_input_tokens":2,"output_tokens":3}})",
          R"({"type":"turn.completed"})"},
         {AiEvent::whole_text("Hel"), AiEvent::whole_text("Hello"), AiEvent::usage(10, 3), AiEvent::done("completed")}},
        {"turn failed", {R"({"type":"turn.failed","error":{"message":"quota"}})"}, {AiEvent::error("Codex: quota")}},
        {"turn failed without message", {R"({"type":"turn.failed"})"}, {AiEvent::error("Codex: turn failed")}},
        {"error with message", {R"({"type":"error","message":"top","error":{"message":"inner"}})"},
         {AiEvent::error("Codex: top")}},
        {"error with nested message", {R"({"type":"error","error":{"message":"inner"}})"},
         {AiEvent::error("Codex: inner")}},
        {"error without any", {R"({"type":"error"})", R"({"type":"turn.completed"})"}, {AiEvent::error("Codex: error")}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_lines(parse_codex_line, c.lines), c.events) << c.name;
}

TEST(CodexInput, PreambleAndTrimmedPrompts) {
    AiRequest r;
    r.system_prompt = "  SYS\n";
    r.user_prompt = "\n USER ";
    std::string input = codex_input(r);
    EXPECT_EQ(input.find("SYS"), 200u);
    EXPECT_EQ(input,
              "You are being used as a text-only Markdown editor inside a note-taking app.\n"
              "Do NOT run shell commands and do NOT read, create or modify any files.\n"
              "Reply with the final Markdown only.\n\n# Instructions\n\nSYS\n\n---\n\nUSER");
}

// A fake program that records its arguments (NUL-separated), input, folder,
// environment and "system.md", prints `output`, writes `err` to standard
// error and exits with `status`.
struct FakeTool {
    test::TempDir root{"bw-fake-tool"};
    fs::path bin = root / "bin";
    fs::path seen = root / "seen";
    fs::path home = root / "home";

    FakeTool(const std::string& name, const std::string& output, const std::string& err = "", int status = 0) {
        fs::create_directories(seen);
        fs::create_directories(home);
        test::write_file(seen / "output.jsonl", output);
        test::write_file(seen / "err.txt", err);
        std::string s = seen.string();
        test::write_script(bin / name,
                           "printf '%s\\0' \"$@\" > '" + s + "/argv.bin'\n"
                           "cat > '" + s + "/stdin.txt'\n"
                           "pwd > '" + s + "/cwd.txt'\n"
                           "env > '" + s + "/env.txt'\n"
                           "if [ -f system.md ]; then cp system.md '" + s + "/system.md'; stat -c %a system.md > '" + s +
                               "/system-mode.txt'; fi\n"
                           "cat '" + s + "/output.jsonl'\n"
                           "cat '" + s + "/err.txt' >&2\n"
                           "exit " + std::to_string(status) + "\n");
    }

    // Found through PATH, as build_ai_request finds it.
    SystemView system() const { return test::fake_system({{"PATH", bin.string() + ":/usr/bin:/bin"}}, home); }

    std::vector<std::string> argv() const {
        std::string raw = test::read_file(seen / "argv.bin");
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (raw[i] == '\0') {
                out.push_back(raw.substr(start, i - start));
                start = i + 1;
            }
        return out;
    }
    fs::path run_dir() const {
        std::string cwd = test::read_file(seen / "cwd.txt");
        return cwd.substr(0, cwd.size() - 1);
    }
    fs::path cache() const { return home / ".cache/brindlewick/ai"; }
};

AiRequest cli_request(Provider provider, const FakeTool& tool, const std::string& name) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    Config config;
    config.provider = provider;
    config.effort = "high";
    auto r = build_ai_request(config, "System prompt", "User prompt", tool.system());
    EXPECT_TRUE(r) << r.error();
    EXPECT_EQ(r->cli_path, (tool.bin / name).string());
    return *r;
}

std::vector<AiEvent> run_tool(const AiRequest& r, const FakeTool& tool) {
    CancelFlag cancel{false};
    return test::collect_events([&](EventSink& sink) {
        if (r.provider == Provider::ClaudeSubscription)
            run_claude_code(r, sink, cancel, tool.system());
        else
            run_codex(r, sink, cancel, tool.system());
    });
}

TEST(ClaudeCodeRun, ArgumentsInputFolderAndEvents) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    FakeTool tool("claude",
                  R"({"type":"assistant","message":{"content":[{"type":"text","text":"Answer"}]}})"
                  "\n"
                  R"({"type":"result","is_error":false,"result":"Answer","usage":{"input_tokens":4,"output_tokens":2}})"
                  "\n");
    AiRequest r = cli_request(Provider::ClaudeSubscription, tool, "claude");
    r.model = "sonnet";
    // Without stream deltas the final result replaces the text once more.
    EXPECT_EQ(run_tool(r, tool), (std::vector<AiEvent>{AiEvent::whole_text("Answer"), AiEvent::whole_text("Answer"),
                                                       AiEvent::usage(4, 2), AiEvent::done("end_turn")}));
    fs::path run_dir = tool.run_dir();
    EXPECT_EQ(run_dir.parent_path(), tool.cache());
    EXPECT_FALSE(fs::exists(run_dir));  // removed afterwards
    EXPECT_EQ(tool.argv(),
              (std::vector<std::string>{"-p", "--output-format", "stream-json", "--verbose",
                                        "--include-partial-messages", "--tools", "", "--strict-mcp-config",
                                        "--no-session-persistence", "--system-prompt-file",
                                        (run_dir / "system.md").string(), "--model", "sonnet", "--effort", "high"}));
    EXPECT_EQ(test::read_file(tool.seen / "stdin.txt"), "User prompt");
    EXPECT_EQ(test::read_file(tool.seen / "system.md"), "System prompt");
    EXPECT_EQ(test::read_file(tool.seen / "system-mode.txt"), "600\n");
    std::string env = test::read_file(tool.seen / "env.txt");
    EXPECT_NE(env.find("\nNO_COLOR=1\n"), std::string::npos);
    EXPECT_NE(env.find("\nPATH=" + tool.bin.string() + ":"), std::string::npos);

    // No model: no "--model"; an empty system prompt still gives its file.
    r.model.clear();
    r.system_prompt.clear();
    run_tool(r, tool);
    auto args = tool.argv();
    EXPECT_EQ(std::find(args.begin(), args.end(), "--model"), args.end());
    EXPECT_EQ(args[10], (tool.run_dir() / "system.md").string());
    EXPECT_EQ(test::read_file(tool.seen / "system.md"), "");
}

TEST(CodexRun, ArgumentsInputAndEvents) {
    FakeTool tool("codex",
                  R"({"type":"item.completed","item":{"type":"agent_message","text":"Done text"}})"
                  "\n"
                  R"({"type":"turn.completed","usage":{"input_tokens":10,"output_tokens":3}})"
                  "\n");
    AiRequest r = cli_request(Provider::ChatGptSubscription, tool, "codex");
    r.model = "o-mini";
    EXPECT_EQ(run_tool(r, tool), (std::vector<AiEvent>{AiEvent::whole_text("Done text"), AiEvent::usage(10, 3),
                                                       AiEvent::done("completed")}));
    fs::path run_dir = tool.run_dir();
    EXPECT_FALSE(fs::exists(run_dir));
    EXPECT_EQ(tool.argv(), (std::vector<std::string>{"exec", "--json", "--ephemeral", "--skip-git-repo-check",
                                                     "--sandbox", "read-only", "--color", "never", "-C",
                                                     run_dir.string(), "-m", "o-mini", "-"}));
    EXPECT_EQ(test::read_file(tool.seen / "stdin.txt"), codex_input(r));
}

struct FinishCase {
    const char* name;
    Provider provider;
    std::string output, err;
    int status;
    std::vector<AiEvent> events;
};

TEST(CliRun, FinishingByOutcome) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const FinishCase cases[] = {
        {"claude exits 0 without a result", Provider::ClaudeSubscription,
         R"({"type":"assistant","message":{"content":[{"type":"text","text":"x"}]}})"
         "\n",
         "", 0, {AiEvent::whole_text("x"), AiEvent::incomplete("Claude Code exited without its final result")}},
        {"claude fails after some text", Provider::ClaudeSubscription,
         R"({"type":"assistant","message":{"content":[{"type":"text","text":"x"}]}})"
         "\n",
         "early\ncrash: not signed in\n", 3,
         {AiEvent::whole_text("x"), AiEvent::incomplete("Claude Code exited without its final result\n\nearly\ncrash: not signed in")}},
        {"claude prints nothing and complains", Provider::ClaudeSubscription, "", "  Not logged in  \n", 2,
         {AiEvent::error("Claude Code: " + HINT + "\n\nNot logged in")}},
        {"claude fails quietly", Provider::ClaudeSubscription, "", "", 1, {AiEvent::error("Claude Code: " + HINT)}},
        {"claude reports its error and exits 1", Provider::ClaudeSubscription,
         R"({"type":"result","is_error":true,"result":"boom"})"
         "\n",
         "ignored", 1, {AiEvent::error("Claude Code: boom")}},
        {"codex exits 0 without any message", Provider::ChatGptSubscription, "", "", 0,
         {AiEvent::error("Codex: " + HINT)}},
        {"codex message but no turn.completed", Provider::ChatGptSubscription,
         R"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"
         "\n",
         "", 0, {AiEvent::whole_text("hi"), AiEvent::incomplete("Codex exited without its final result")}},
        {"codex fails after a message", Provider::ChatGptSubscription,
         R"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"
         "\n",
         "Error: stream disconnected\nPlease run codex login\n", 1,
         {AiEvent::whole_text("hi"),
          AiEvent::incomplete("Codex exited without its final result\n\nError: stream disconnected\nPlease run codex login")}},
        {"codex fails after a message, in colour", Provider::ChatGptSubscription,
         R"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"
         "\n",
         "\x1b[1;31mError:\x1b[0m \x1b]8;;https://example.invalid\x07login\x1b]8;;\x1b\\ needed\r\n\x1b[2Kbye\x07\n", 1,
         {AiEvent::whole_text("hi"), AiEvent::incomplete("Codex exited without its final result\n\nError: login needed\nbye")}},
        {"claude prints nothing but colour codes", Provider::ClaudeSubscription, "", "\x1b[31mNot logged in\x1b[0m\n", 2,
         {AiEvent::error("Claude Code: " + HINT + "\n\nNot logged in")}},
        {"codex exits 0 after a message, chatter on stderr", Provider::ChatGptSubscription,
         R"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"
         "\n",
         "reading prompt from stdin\n", 0, {AiEvent::whole_text("hi"), AiEvent::incomplete("Codex exited without its final result")}},
        {"codex prints only garbage", Provider::ChatGptSubscription, "not json\n{\"type\":\n", "", 0,
         {AiEvent::error("Codex: " + HINT)}},
        {"codex exits 2 after a complaint", Provider::ChatGptSubscription, "", "boom\n", 2,
         {AiEvent::error("Codex: " + HINT + "\n\nboom")}},
    };
    for (const auto& c : cases) {
        const char* name = c.provider == Provider::ClaudeSubscription ? "claude" : "codex";
        FakeTool tool(name, c.output, c.err, c.status);
        AiRequest r = cli_request(c.provider, tool, name);
        EXPECT_EQ(run_tool(r, tool), c.events) << c.name;
        EXPECT_TRUE(fs::is_empty(tool.cache())) << c.name;
    }
}

// A long, coloured standard error with a progress line, as a tool run from
// a terminal writes it: the message shows the words as the terminal left
// them, from the first whole line of the kept tail.
TEST(CliRun, AFailingToolsStandardErrorReadsAsItsTerminalShowedIt) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    // 100 lines of 20 characters, then 24 characters as shown: the last 2000
    // begin inside "line 001".
    std::string err, shown;
    for (int i = 0; i < 100; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "line %03d abcdefghij\n", i);
        err += line;
        if (i >= 2) shown += line;
    }
    err += "\x1b[1;33mwarning:\x1b(B something\x1b[m\x1b(B\n50%\r100%\n";  // what tput setaf/sgr0 print
    shown += "warning: something\n100%";
    const std::string answer = R"({"type":"item.completed","item":{"type":"agent_message","text":"hi"}})"
                               "\n";
    const FinishCase cases[] = {
        {"claude fails without an answer", Provider::ClaudeSubscription, "", err, 1,
         {AiEvent::error("Claude Code: " + HINT + "\n\n" + shown)}},
        {"codex fails after some text", Provider::ChatGptSubscription, answer, err, 1,
         {AiEvent::whole_text("hi"), AiEvent::incomplete("Codex exited without its final result\n\n" + shown)}},
    };
    for (const auto& c : cases) {
        const char* name = c.provider == Provider::ClaudeSubscription ? "claude" : "codex";
        FakeTool tool(name, c.output, c.err, c.status);
        EXPECT_EQ(run_tool(cli_request(c.provider, tool, name), tool), c.events) << c.name;
    }
}

// A standard error longer than the kept tail, where what a terminal shows
// differs from its bytes: a cut may not fall inside an escape ("[0m" shown),
// and a cursor restored after a long last line is no line of its own (the
// message would lose the error).
TEST(CliRun, TheKeptTailIsTakenFromWhatTheTerminalShowed) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string detail(1996, 'y');
    const std::string long_line = "Error: " + std::string(2100, 'z');
    const FinishCase cases[] = {
        {"the cut falls inside a colour reset", Provider::ClaudeSubscription, "",
         "\x1b[1;31mError:\x1b[0m " + detail, 1,
         {AiEvent::error("Claude Code: " + HINT + "\n\nor: " + detail)}},
        {"a cursor shown again after a long last line", Provider::ClaudeSubscription, "",
         "line 1\nline 2\n" + long_line + "\n\x1b[?25h", 1,
         {AiEvent::error("Claude Code: " + HINT + "\n\n" + long_line.substr(long_line.size() - 1999))}},
    };
    for (const auto& c : cases) {
        FakeTool tool("claude", c.output, c.err, c.status);
        EXPECT_EQ(run_tool(cli_request(c.provider, tool, "claude"), tool), c.events) << c.name;
    }
}

TEST(CliRun, RunFolderFailureIsReported) {
    FakeTool tool("claude", "");
    AiRequest r = cli_request(Provider::ClaudeSubscription, tool, "claude");
    test::write_file(tool.home / ".cache", "a file where the cache folder should be");
    auto events = run_tool(r, tool);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, AiEvent::Kind::Error);
    EXPECT_NE(events[0].text.find("os error"), std::string::npos) << events[0].text;
}

// Each tool hangs with a grandchild after its first answer line; the job is
// cancelled from the slot as the panel's Stop does.
TEST(CliRun, CancelEndsEitherToolAndLeavesNothingBehind) {
    struct Case {
        Provider provider;
        const char* name;
        const char* first_line;
    };
    for (auto c : {Case{Provider::ClaudeSubscription, "claude",
                        R"({"type":"assistant","message":{"content":[{"type":"text","text":"partial"}]}})"},
                   Case{Provider::ChatGptSubscription, "codex",
                        R"({"type":"item.updated","item":{"type":"agent_message","text":"partial"}})"}}) {
        FakeTool tool(c.name, "");
        std::string s = tool.seen.string();
        test::write_script(tool.bin / c.name,
                           "pwd > '" + s + "/cwd.txt'\n"
                           "sleep 300 &\n"
                           "echo $! > '" + s + "/grandchild.pid'\n"
                           "echo '" + c.first_line + "'\n"
                           "sleep 300\n");
        AiRequest r = cli_request(c.provider, tool, c.name);
        auto sys = tool.system();
        std::mutex m;
        std::condition_variable cv;
        int repaints = 0;
        std::thread worker;
        AiJobHooks hooks;
        hooks.run = [&](const AiRequest& req, EventSink& sink, const CancelFlag& cancel) {
            if (req.provider == Provider::ClaudeSubscription)
                run_claude_code(req, sink, cancel, sys);
            else
                run_codex(req, sink, cancel, sys);
        };
        hooks.start_thread = [&](std::function<void()> body) { worker = std::thread(std::move(body)); };
        AssistantState state;
        start_ai_job(
            state,
            [&] {
                std::lock_guard lock(m);
                ++repaints;
                cv.notify_all();
            },
            r, "organize", "", ApplyMode::ReplaceNote, hooks);
        {
            std::unique_lock lock(m);
            EXPECT_TRUE(cv.wait_for(lock, 20s, [&] { return repaints > 0; })) << c.name;
        }
        drain_ai_events(state, std::chrono::steady_clock::now());
        EXPECT_EQ(state.result, "partial") << c.name;
        cancel_assistant_job(state);
        EXPECT_EQ(state.status, AssistantStatus::Idle);
        worker.join();  // the run ends once the killed group has let go of its output
        EXPECT_EQ(state.result, "partial");
        EXPECT_TRUE(test::process_gone_soon(std::stoi(test::read_file(tool.seen / "grandchild.pid")))) << c.name;
        EXPECT_FALSE(fs::exists(tool.run_dir())) << c.name;
    }
}

// A tool that never stops writing is cut off at the line cap or at the
// answer cap: the run ends (no hang), the tool is killed, memory stays small.
TEST(CliRun, AToolPastALineOrAnswerCapIsStoppedAsIncomplete) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string delta =
        R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":")" +
        std::string(1000, 'x') + R"("}}})";
    struct Case {
        const char* name;
        Provider provider;
        std::string script;
        AiEvent last;
    };
    const Case cases[] = {
        {"codex writes one endless line", Provider::ChatGptSubscription,
         "printf '{\"type\":\"item.completed\",\"item\":{\"text\":\"'\nyes aaaaaaaaaaaaaaaa | tr -d '\\n'\n",
         AiEvent::error("No readable answer arrived (a line of the reply passed the 8 MiB limit)")},
        {"claude streams without end", Provider::ClaudeSubscription,
         "echo '{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_start\",\"content_block\":{\"type\":"
         "\"text\"}}}'\nwhile :; do echo '" + delta + "'; done\n",
         AiEvent::incomplete("the answer passed the 2 MiB limit")},
        {"claude's result line alone carries too long an answer", Provider::ClaudeSubscription,
         "printf '{\"type\":\"result\",\"result\":\"'\nhead -c 3000000 /dev/zero | tr '\\0' x\n"
         "printf '\"}\\n'\n",
         AiEvent::error("No readable answer arrived (the answer passed the 2 MiB limit)")},
    };
    for (const Case& c : cases) {
        const char* name = c.provider == Provider::ClaudeSubscription ? "claude" : "codex";
        FakeTool tool(name, "");
        test::write_script(tool.bin / name, "echo $$ > '" + tool.seen.string() + "/pid'\n" + c.script);
        AiRequest r = cli_request(c.provider, tool, name);
        auto events = run_tool(r, tool);
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back(), c.last) << c.name;
        std::size_t text = 0;
        for (const AiEvent& e : events) {
            text += e.kind == AiEvent::Kind::TextDelta ? e.text.size() : 0;
            EXPECT_NE(e.kind, AiEvent::Kind::Done) << c.name << ": a cut answer never finishes";
        }
        EXPECT_LE(text, MAX_ANSWER_BYTES) << c.name;
        EXPECT_TRUE(test::process_gone_soon(std::stoi(test::read_file(tool.seen / "pid")))) << c.name;
    }
}

// Each tool may sign in with its own vendor's key, as from a shell; it
// never receives the other vendor's.
TEST(CliRun, EachToolGetsOnlyItsOwnVendorsKey) {
    test::EnvVar anthropic{"ANTHROPIC_API_KEY", "sk-ant-real"};
    test::EnvVar openai{"OPENAI_API_KEY", "sk-oai-real"};
    struct Case {
        Provider provider;
        const char* name;
        const char* gets;
        const char* never;
    };
    for (const Case c : {Case{Provider::ClaudeSubscription, "claude", "ANTHROPIC_API_KEY=sk-ant-real", "OPENAI_API_KEY"},
                         Case{Provider::ChatGptSubscription, "codex", "OPENAI_API_KEY=sk-oai-real", "ANTHROPIC_API_KEY"}}) {
        FakeTool tool(c.name, "");
        AiRequest r = cli_request(c.provider, tool, c.name);
        CancelFlag cancel{false};
        SystemView sys = SystemView::current();
        sys.env = [&tool](const char* var) -> std::optional<std::string> {
            if (std::string_view(var) == "PATH") return tool.bin.string() + ":/usr/bin:/bin";
            return read_process_env(var);
        };
        sys.home = tool.home;
        sys.fixed_dirs.clear();
        test::collect_events([&](EventSink& sink) {
            if (c.provider == Provider::ClaudeSubscription) run_claude_code(r, sink, cancel, sys);
            else run_codex(r, sink, cancel, sys);
        });
        const std::string env = "\n" + test::read_file(tool.seen / "env.txt");
        EXPECT_NE(env.find(std::string("\n") + c.gets + "\n"), std::string::npos) << c.name;
        EXPECT_EQ(env.find(std::string("\n") + c.never + "="), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace bw
