// The assistant panel inside the real frame (App::update), headless: a fake
// worker feeds the events of a run; one run goes end to end against the
// loopback fake server and its answer lands in the note file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "i18n/languages.h"
#include "llm/fake_http_server.h"
#include "shape/shaping.h"
#include "storage/note_file.h"
#include "support/ui_harness.h"
#include "ui/assistant_panel/assistant_panel.h"
#include "ui/assistant_panel/raw_view.h"

namespace bw {
namespace {

using test::AppFixture;
using test::UiHarness;
using test::write_note_file;

struct AssistantPanel : ::testing::Test {
    AppFixture f;
    UiHarness ui{test::HarnessOptions{.display_size = {1380.0f, 1700.0f}}};
    std::unique_ptr<App> app;
    std::vector<AiRequest> requests;
    std::optional<EventSink> worker;  // the fake worker's end of the channel
    std::vector<std::string> clipboard;

    void SetUp() override {
        write_note_file(f.workspace() / "plan.md", "Plan", "alpha\n");
        write_note_file(f.workspace() / "other.md", "Other", "other body\n");
        f.write_settings([](Config& c) {
            c.provider = Provider::OpenAiApi;
            c.openai_api_key = "sk-test";
            c.llm_panel_open = true;
        });
        app = f.make();
        app->seams.set_clipboard = [this](std::string_view t) { clipboard.emplace_back(t); };
        app->seams.ai_job.start_thread = [](std::function<void()> body) { body(); };
        app->seams.ai_job.run = [this](const AiRequest& r, EventSink& sink, const CancelFlag&) {
            requests.push_back(r);
            worker = sink;  // keeps the channel open after the body returns
        };
        ui.set_ui([this] { app->update(); });
        ui.frame();
    }
    void open(const std::string& rel) {
        ASSERT_TRUE(test::open_listed_note(*app, f.workspace() / rel)) << rel;
        settle();
    }
    // Framed boxes take their height from the frame before: two frames show
    // new content whole.
    void settle() { ui.frames(2); }
    void send(AiEvent e) {
        ASSERT_TRUE(worker);
        send_ai_event(*worker, std::move(e));
    }
    std::string body_on_disk(const std::string& rel) {
        auto n = read_note(f.workspace(), f.workspace() / rel);
        return n ? n->body : "<unreadable>";
    }
    // An answer of 3000 headed sections, about 200 KB.
    static std::string long_answer() {
        std::string bulk;
        for (int n = 0; n < 3000; ++n)
            bulk += "## Part " + std::to_string(10000 + n) + "\n\nWords with **bold** and `code`.\n\n- item\n\n";
        return bulk;
    }
    // Frames until the view has nothing more to lay out (or 40), each within
    // a frame's share; `first_may_be_idle` lets the first frame lay out nothing.
    struct LaidOut {
        std::size_t total = 0;
        int frames = 0;
    };
    LaidOut lay_out_until_done(bool first_may_be_idle) {
        LaidOut r;
        for (; r.frames < 40; ++r.frames) {
            ui.frame();
            const std::size_t bytes = assistant_view_work().laid_out_bytes;
            EXPECT_LE(bytes, ANSWER_LAYOUT_BUDGET + 1024) << r.frames;
            r.total += bytes;
            if (bytes == 0 && !(first_may_be_idle && r.frames == 0)) break;
        }
        return r;
    }
};

TEST_F(AssistantPanel, WithoutANoteRunIsOffAndTheTargetBoxSaysSo) {
    EXPECT_TRUE(ui.saw_text("Open or select a note"));
    EXPECT_TRUE(ui.saw_text("Pick an action and press Run."));
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    ui.frame();
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(app->status);
}

TEST_F(AssistantPanel, TilesSelectAndRunQueuesTheSelectedAction) {
    open("plan.md");
    EXPECT_TRUE(ui.saw_text("Will send"));
    EXPECT_TRUE(ui.saw_text("6 chars (~4 tokens)"));
    EXPECT_TRUE(ui.saw_text("OpenAI API · "));
    EXPECT_TRUE(ui.saw_text("Extra instructions (optional)"));

    ASSERT_TRUE(ui.click("###bw-tile-ask"));
    EXPECT_EQ(app->assistant.action_id, "ask");
    EXPECT_EQ(app->assistant.apply_mode, ApplyMode::Append);
    ui.frame();
    EXPECT_TRUE(ui.saw_text("Question (required)"));
    EXPECT_TRUE(ui.saw_text("e.g. List three concerns with this design"));

    ASSERT_TRUE(ui.type_into("###bw-assistant-question", "Why alpha?"));
    EXPECT_EQ(app->assistant.question, "Why alpha?");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].user_prompt.ends_with("## Additional instructions from the user\n\nWhy alpha?\n"));
    EXPECT_EQ(app->assistant.status, AssistantStatus::Running);
    EXPECT_EQ(app->assistant.job_title, "plan.md");
}

TEST_F(AssistantPanel, StreamShowsTilesLockAndStopCancels) {
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("## Found\n\nstreamed words"));
    settle();
    EXPECT_TRUE(ui.saw_text("streamed words"));
    EXPECT_TRUE(ui.saw_text("Running… "));
    EXPECT_TRUE(ui.find_item("###bw-assistant-stop"));
    EXPECT_FALSE(ui.find_item("###bw-assistant-run"));
    // Applying already works on the streamed text; tiles don't.
    EXPECT_TRUE(ui.find_item("###bw-apply-replace"));
    ASSERT_TRUE(ui.click("###bw-tile-tasks"));
    EXPECT_EQ(app->assistant.action_id, "organize");

    ASSERT_TRUE(ui.click("###bw-assistant-stop"));
    EXPECT_EQ(app->assistant.status, AssistantStatus::Idle);
    EXPECT_EQ(app->status->text, "Cancelled the AI request");
    send(AiEvent::text_delta(" never shown"));
    send(AiEvent::done("end_turn"));
    ui.frames(2);
    EXPECT_EQ(app->assistant.result, "## Found\n\nstreamed words");
    EXPECT_TRUE(ui.find_item("###bw-assistant-run"));
    EXPECT_TRUE(ui.find_item("###bw-assistant-clear"));
}

// A long answer streams in below the frame's 420 points: its newest line
// stays in view in both views while the run goes on.
TEST_F(AssistantPanel, StreamStaysAtTheBottomWhileItRuns) {
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    // Numbers of three digits: no line's text is a prefix of another's.
    auto line = [](int n) { return "streamed line " + std::to_string(100 + n); };
    for (int view = 0; view < 2; ++view) {
        for (int i = 1; i <= 60; ++i) {
            send(AiEvent::text_delta("- " + line(view * 100 + i) + "\n"));
            ui.frame();
        }
        settle();
        EXPECT_TRUE(ui.saw_text(line(view * 100 + 60))) << (view ? "raw" : "rendered");
        EXPECT_FALSE(ui.saw_text(line(view * 100 + 1))) << "scrolled away";
        ASSERT_TRUE(ui.click("###bw-assistant-view"));
    }
}

// An answer as long as the output limit allows (a few hundred sections)
// draws only the blocks in view: the frame stays within one draw list's 64K
// vertices (the harness has no large-mesh support, so more would abort),
// and its last lines still show at the bottom.
TEST_F(AssistantPanel, LongAnswerDrawsOnlyTheVisiblePart) {
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    std::string big;
    for (int i = 0; i < 2500; ++i) {
        if (i % 5 == 0) big += "\n## Part " + std::to_string(i / 5) + "\n\n";
        big += "- item " + std::to_string(10000 + i) + " with **some** words and `code`\n";
    }
    send(AiEvent::text_delta(big));
    ui.frames(4);
    EXPECT_TRUE(ui.saw_text("item 12499"));
    send(AiEvent::done("end_turn"));
    settle();
    EXPECT_TRUE(ui.saw_text("item 12499"));
    EXPECT_FALSE(ui.saw_text("item 10000"));
}

// A long answer costs a frame about what a short one does: while it streams
// in, a frame parses again only the answer's end and lays out only the
// blocks (or raw lines) in view and those just added; once it is finished,
// only those in view. Counted, not timed, so that it holds on any machine.
TEST_F(AssistantPanel, ALongAnswerCostsAFrameOnlyItsEndAndWhatIsInView) {
    auto section = [](int n) {
        const std::string id = std::to_string(10000 + n);
        return "## Part " + id + "\n\nA paragraph with **bold** words, `code` and a [link](https://e.x).\n\n- item " + id +
               "\n- [ ] task\n\n```\ncode " + id + "\n```\n\n";
    };
    std::string bulk;
    for (int n = 0; n < 1500; ++n) bulk += section(n);  // about 200 KB
    open("plan.md");
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "rendered");
        ASSERT_TRUE(ui.click("###bw-assistant-run"));
        // The answer shown at once is laid out over the first frames.
        auto lay_out_all = [&] {
            for (int n = 0; n < 40; ++n) {
                ui.frame();
                EXPECT_LE(assistant_view_work().laid_out_bytes, ANSWER_LAYOUT_BUDGET + 4096);
                if (n > 0 && assistant_view_work().laid_out_bytes == 0) return;
            }
            ADD_FAILURE() << "still laying out after 40 frames";
        };
        send(AiEvent::text_delta(bulk));
        lay_out_all();
        if (raw) {
            ASSERT_TRUE(ui.click("Raw###bw-assistant-view"));
            EXPECT_LE(assistant_view_work().laid_out_bytes, ANSWER_LAYOUT_BUDGET + 4096);
            lay_out_all();
        }
        for (int n = 1500; n < 1540; ++n) {
            send(AiEvent::text_delta(section(n)));
            ui.frame();
            const AssistantViewWork work = assistant_view_work();
            EXPECT_LE(work.parsed_bytes, 1024u) << n;
            EXPECT_LE(work.laid_out, 60u) << n;
            EXPECT_GE(work.laid_out, 1u) << n;
        }
        settle();
        EXPECT_TRUE(ui.saw_text("code 11539"));
        send(AiEvent::done("end_turn"));
        settle();
        const AssistantViewWork still = assistant_view_work();
        EXPECT_EQ(still.parsed_bytes, 0u);
        EXPECT_LE(still.laid_out, 40u);
        EXPECT_TRUE(ui.saw_text("code 11539"));
        EXPECT_FALSE(ui.saw_text("code 10000"));
    }
}

// A long answer that arrives whole (as the command-line tools send theirs)
// is laid out over a few frames from the top, in either view, instead of
// holding one frame for all of it.
TEST_F(AssistantPanel, AWholeLongAnswerIsLaidOutOverAFewFrames) {
    const std::string bulk = long_answer();
    open("plan.md");
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "rendered");
        ASSERT_TRUE(ui.click("###bw-assistant-run"));
        send(AiEvent::whole_text("short"));
        settle();
        if (raw) ASSERT_TRUE(ui.click("Raw###bw-assistant-view"));
        send(AiEvent::whole_text(bulk));
        send(AiEvent::done("end_turn"));
        const LaidOut laid = lay_out_until_done(false);
        EXPECT_GE(laid.frames, 3);  // 200 KB: more than one frame's share
        EXPECT_GE(laid.total, bulk.size() - 1024) << "all of it was laid out in the end";
        EXPECT_TRUE(ui.saw_text("Part 10000"));  // the top, in view
    }
}

// A stream that delivers much between two frames (a fast provider, a slow
// frame) adds a long piece to an answer already shown: that piece too is
// laid out over a few frames, not in one.
TEST_F(AssistantPanel, ALongPieceAddedToAShownAnswerIsLaidOutOverAFewFrames) {
    const std::string bulk = long_answer();
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("# One\n\n# Two\n\n# Three\n\n# Four\n\n"));
    settle();
    send(AiEvent::text_delta(bulk));
    EXPECT_GE(lay_out_until_done(true).total, bulk.size() - 1024) << "all of it was laid out in the end";
    EXPECT_TRUE(ui.saw_text("Part 12999"));  // the end, kept in view while the answer runs
}

// A single line longer than a frame's share (a minified file, a long table
// row) below the view is still laid out in a later frame: the Raw view gets
// its real height and stops asking for frames.
// An answer that is one very long line (a minified file, base64) in view
// costs a frame only the part of it in view, not the whole line every
// frame.
TEST_F(AssistantPanel, AVeryLongRawLineInViewCostsAFrameOnlyWhatIsInView) {
    std::string line;
    for (int n = 0; line.size() < (1u << 20); ++n) line += "w" + std::to_string(n) + " ";
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("short"));
    settle();
    ASSERT_TRUE(ui.click("Raw###bw-assistant-view"));
    send(AiEvent::whole_text(line));
    send(AiEvent::done("end_turn"));
    for (int n = 0; n < 60 && (n < 2 || assistant_view_work().laid_out_bytes > 0); ++n) ui.frame();
    for (int n = 0; n < 3; ++n) {
        ui.frame();
        EXPECT_LE(assistant_view_work().drawn_bytes, 64u << 10) << n;
    }
    EXPECT_TRUE(ui.saw_text("w0"));
    EXPECT_FALSE(ui.saw_text("w99999"));
}

TEST_F(AssistantPanel, ARawLineLongerThanAFramesShareIsLaidOutInTheEnd) {
    std::string text;
    for (int n = 0; n < 300; ++n) text += "short line " + std::to_string(n) + "\n";
    for (std::size_t n = 0; n < ANSWER_LAYOUT_BUDGET / 5 + 1000; ++n) text += "word ";
    text += "\nlast line\n";
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("short"));
    settle();
    ASSERT_TRUE(ui.click("Raw###bw-assistant-view"));
    send(AiEvent::whole_text(text));
    send(AiEvent::done("end_turn"));
    std::size_t total = 0;
    for (int frames = 0; frames < 40; ++frames) {
        ui.frame();
        const std::size_t bytes = assistant_view_work().laid_out_bytes;
        total += bytes;
        if (frames > 0 && bytes == 0) break;
    }
    EXPECT_GE(total, text.size() - 64) << "every line laid out once";
}

TEST_F(AssistantPanel, RawAndRenderedViewsToggleAndHold) {
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("Some **bold** words"));
    send(AiEvent::usage(12, 34));
    send(AiEvent::done("end_turn"));
    settle();
    ASSERT_EQ(app->assistant.status, AssistantStatus::Done);
    EXPECT_TRUE(ui.saw_text("in 12 · out 34 tok"));
    EXPECT_FALSE(ui.saw_text("**bold**")) << "rendered by default";
    ASSERT_TRUE(ui.find_item("Raw###bw-assistant-view"));

    ASSERT_TRUE(ui.click("###bw-assistant-view"));
    ui.frame();
    EXPECT_TRUE(ui.saw_text("**bold**"));
    ASSERT_TRUE(ui.find_item("Render###bw-assistant-view"));

    // The choice holds for the next run.
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("next *run*"));
    ui.frame();
    EXPECT_TRUE(ui.saw_text("next *run*"));
    ASSERT_TRUE(ui.click("###bw-assistant-view"));
    ui.frame();
    EXPECT_FALSE(ui.saw_text("next *run*"));
}

TEST_F(AssistantPanel, ApplyChipsActOnlyOnTheRunsOwnNote) {
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-tile-summary"));
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("SUMMARY"));
    send(AiEvent::done("end_turn"));
    ui.frame();
    // The recommended chip is starred.
    EXPECT_TRUE(ui.find_item("★ Append###bw-apply-append"));
    EXPECT_TRUE(ui.find_item("Replace note###bw-apply-replace"));

    ASSERT_TRUE(ui.click("###bw-apply-copy"));
    EXPECT_EQ(clipboard, std::vector<std::string>{"SUMMARY"});

    open("other.md");
    ASSERT_TRUE(ui.click("###bw-apply-replace"));
    ASSERT_TRUE(ui.click("###bw-apply-append"));
    ui.frame();
    EXPECT_EQ(app->editor_text, "other body\n");
    EXPECT_EQ(body_on_disk("other.md"), "other body\n");
    ASSERT_TRUE(ui.hover("###bw-apply-replace"));
    ui.advance(1.0f);
    bool said_why = false;
    for (const std::string& t : ui.tooltip_texts()) said_why |= t.find("another note (Plan)") != std::string::npos;
    EXPECT_TRUE(said_why);

    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-apply-append"));
    EXPECT_EQ(body_on_disk("plan.md"), "alpha\n\nSUMMARY\n");
    EXPECT_TRUE(app->status->text.starts_with("Appended to the note.")) << app->status->text;

    ASSERT_TRUE(ui.click("###bw-apply-new"));
    ui.frame();  // CreateNote runs in the next frame
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->title, "Plan (Summary)");
    EXPECT_EQ(body_on_disk(app->current_note->rel_path), "SUMMARY\n");
}

TEST_F(AssistantPanel, ErrorShowsInItsBoxAndClearBringsThePlaceholderBack) {
    open("plan.md");
    app->assistant.question = "stays";
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta("half"));
    send(AiEvent::error("Rate limited"));
    settle();
    EXPECT_EQ(app->assistant.status, AssistantStatus::Failed);
    EXPECT_TRUE(ui.saw_text("Error"));
    EXPECT_TRUE(ui.saw_text("Rate limited"));
    EXPECT_TRUE(ui.saw_text("half"));
    ASSERT_TRUE(ui.click("###bw-assistant-clear"));
    ui.frame();
    EXPECT_FALSE(ui.saw_text("Rate limited"));
    EXPECT_TRUE(ui.saw_text("Pick an action and press Run."));
    EXPECT_EQ(app->assistant.question, "stays");
}

TEST_F(AssistantPanel, CloseButtonTurnsThePanelOffInTheSettings) {
    ASSERT_TRUE(ui.click("Close panel"));
    EXPECT_FALSE(app->config.llm_panel_open);
    EXPECT_FALSE(load_config().llm_panel_open);
    ui.frame();
    EXPECT_FALSE(ui.find_item("###bw-assistant-run"));
}

// The whole way: the panel's Run, the real worker thread, the OpenAI client
// against a loopback server, the frame's drain, and Replace writing the file.
TEST_F(AssistantPanel, RunAgainstTheFakeServerAndReplaceTheNoteOnDisk) {
    test::FakeHttpServer server;
    using test::sse_data;
    server.script({test::Piece::bytes(test::sse_head()),
                   test::Piece::bytes(sse_data(R"({"type":"response.output_text.delta","delta":"# Plan\n\n- alpha"})")),
                   test::Piece::bytes(sse_data(R"j({"type":"response.output_text.delta","delta":" (organized)"})j")),
                   test::Piece::bytes(sse_data(
                       R"({"type":"response.completed","response":{"usage":{"input_tokens":120,"output_tokens":9}}})"))});
    app->config.openai_base_url = server.base_url() + "/v1";
    app->seams.ai_job = {};  // the real "bw-llm" thread

    // The worker asks for a frame after each event: wake the test then. The
    // worker may still ask after the test has seen the end, so what it
    // touches outlives the test body.
    struct Wakes {
        std::mutex m;
        std::condition_variable woke;
        int count = 0;
    };
    auto shared = std::make_shared<Wakes>();
    auto& [m, woke, wakes] = *shared;
    app->seams.request_repaint_after = [shared](AppClock::duration delay) {
        if (delay != AppClock::duration::zero()) return;  // the frame's own 80 ms tick
        std::lock_guard lock(shared->m);
        ++shared->count;
        shared->woke.notify_all();
    };
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    ASSERT_EQ(app->assistant.status, AssistantStatus::Running);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int handled = 0;
    while (app->assistant.status == AssistantStatus::Running) {
        {
            std::unique_lock lock(m);
            woke.wait_until(lock, deadline, [&] { return wakes != handled; });
            handled = wakes;
        }
        ui.frame();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not finish";
    }
    ASSERT_EQ(app->assistant.status, AssistantStatus::Done) << app->assistant.error.value_or("");
    EXPECT_EQ(app->assistant.result, "# Plan\n\n- alpha (organized)");
    EXPECT_EQ(app->assistant.usage, (TokenUsage{120, 9}));
    ASSERT_EQ(server.request_count(), 1u);
    const test::ReceivedRequest sent = server.request(0);
    EXPECT_EQ(sent.target, "/v1/responses");
    EXPECT_NE(sent.body.find("<note title=\\\"Plan\\\" path=\\\"plan.md\\\">"), std::string::npos) << sent.body;

    ASSERT_TRUE(ui.click("###bw-apply-replace"));
    EXPECT_TRUE(app->status->text.starts_with("Replaced the note.")) << app->status->text;
    EXPECT_EQ(body_on_disk("plan.md"), "# Plan\n\n- alpha (organized)\n");
}

// One Ctrl+Z right after Replace or Append takes the answer back out, and
// the next save writes the note's old bytes again (the fixture's wall clock
// stands, so both saves stamp the same "updated:" however slow the run).
TEST_F(AssistantPanel, OneUndoAfterAnApplyBringsTheNoteBack) {
    for (const char* chip : {"###bw-apply-replace", "###bw-apply-append"}) {
        SCOPED_TRACE(chip);
        open("plan.md");
        app->dirty = true;  // the file in the program's own form first
        ASSERT_TRUE(save_open_note(*app));
        const std::string before = test::read_file(f.workspace() / "plan.md");
        ASSERT_TRUE(ui.click("###bw-assistant-run"));
        send(AiEvent::text_delta("NEW TEXT"));
        send(AiEvent::done("end_turn"));
        settle();
        ASSERT_TRUE(ui.click(chip));
        settle();
        ASSERT_NE(test::read_file(f.workspace() / "plan.md"), before);
        ui.press(ImGuiMod_Ctrl | ImGuiKey_Z);
        settle();
        EXPECT_EQ(app->editor_text, "alpha\n");
        ASSERT_TRUE(save_open_note(*app));
        EXPECT_EQ(test::read_file(f.workspace() / "plan.md"), before);
    }
}

// An answer that stopped early, or whose run failed after some text, shows
// no ✔ line, recommends no apply choice, and goes into the note only after
// the question is answered.
TEST_F(AssistantPanel, AnAnswerThatEndedEarlyAsksBeforeItIsApplied) {
    struct Case {
        const char* name;
        AiEvent end;
        AssistantStatus status;
        std::string shown;
    } cases[] = {
        {"ended early", AiEvent::incomplete("the connection closed before the answer was complete"),
         AssistantStatus::Incomplete, "⚠ The answer ended early: the connection closed before the answer was complete"},
        {"cut at the output limit",
         AiEvent::incomplete("the output reached the token limit (max_output_tokens); raise it in Settings"),
         AssistantStatus::Incomplete,
         "⚠ The answer ended early: the output reached the token limit (max_output_tokens); raise it in Settings"},
        {"failed after some text", AiEvent::error("API error: Overloaded"), AssistantStatus::Failed,
         "API error: Overloaded"},
    };
    open("plan.md");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = body_on_disk("plan.md");
        const std::string half = "HALF ANSWER " + std::to_string(++n);
        ASSERT_TRUE(ui.click("###bw-assistant-run"));
        send(AiEvent::text_delta(half));
        send(c.end);
        settle();
        EXPECT_EQ(app->assistant.status, c.status);
        EXPECT_TRUE(ui.saw_text_ignoring_spaces(c.shown));
        EXPECT_FALSE(ui.saw_text("s / in "));  // the ✔ statistics line of a finished answer
        EXPECT_TRUE(ui.find_item("Replace note###bw-apply-replace"));  // organize recommends Replace when complete
        EXPECT_FALSE(ui.find_item("★ Replace note###bw-apply-replace"));

        ASSERT_TRUE(ui.click("###bw-apply-replace"));
        settle();
        EXPECT_EQ(body_on_disk("plan.md"), before);
        EXPECT_TRUE(ui.saw_text_ignoring_spaces("⚠ This answer ended early. Apply it anyway?"));
        ASSERT_TRUE(ui.click("###bw-apply-cancel"));
        settle();
        EXPECT_FALSE(ui.saw_text_ignoring_spaces("Apply it anyway?"));
        EXPECT_EQ(body_on_disk("plan.md"), before);

        ASSERT_TRUE(ui.click("###bw-apply-replace"));
        settle();
        ASSERT_TRUE(ui.click("###bw-apply-confirm"));
        settle();
        EXPECT_EQ(body_on_disk("plan.md"), half + "\n");
    }
}

// The Raw view shapes Arabic like the rest of the panel; Copy still takes
// the raw text.
TEST_F(AssistantPanel, RawViewShapesArabicAndCopiesTheRawText) {
    const std::string arabic = "مرحبا بالعالم";
    open("plan.md");
    ASSERT_TRUE(ui.click("###bw-assistant-run"));
    send(AiEvent::text_delta(arabic));
    send(AiEvent::done("end_turn"));
    settle();
    ASSERT_TRUE(ui.click("###bw-assistant-view"));
    settle();
    // Drawn word by word, each in its shaped (visual) form, never as stored.
    const std::string shaped = shape_text(arabic, false);
    const std::size_t space = shaped.find(' ');
    EXPECT_TRUE(ui.saw_text(shaped.substr(0, space)));
    EXPECT_TRUE(ui.saw_text(shaped.substr(space + 1)));
    EXPECT_FALSE(ui.saw_text("مرحبا"));
    ASSERT_TRUE(ui.click("###bw-apply-copy"));
    EXPECT_EQ(clipboard, std::vector<std::string>{arabic});
}

// A summary of the search hits names them as what will be sent.
TEST_F(AssistantPanel, WillSendNamesTheSearchHitsOfASummary) {
    open("plan.md");
    app->query = "alpha";
    rerun_search(*app);
    ASSERT_FALSE(app->results.empty());
    app->actions.push_back(act::SummarizeResults{});
    settle();
    EXPECT_TRUE(ui.saw_text("the top 1 search result for “alpha”"));
}

}  // namespace
}  // namespace bw
