// The assistant job: events drained into the slot frame by frame, final
// events, cancel and replacement isolating runs, a worker that ends without a
// final event, a thread that can't start, and a real bw-llm worker streaming
// from the loopback server.
#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "llm/fake_http_server.h"
#include "llm/worker/ai_job.h"
#include "llm_test_support.h"

namespace bw {
namespace {

using Kind = AiEvent::Kind;
using namespace std::chrono_literals;

// Runs the worker body at once on the calling thread, so a scripted run has
// sent everything before start_ai_job returns.
AiJobHooks scripted(std::vector<AiEvent> events) {
    AiJobHooks hooks;
    // The list is captured by value because the hook is called after this function has returned.
    // What send_ai_event answers is ignored, so events placed after a final one are still offered
    // to the channel.
    hooks.run = [events](const AiRequest&, EventSink& sink, const CancelFlag&) {
        for (const auto& e : events) send_ai_event(sink, e);
    };
    // With the body run in place, the worker is already over when start_ai_job returns. A script
    // without a final event therefore looks like a worker that died.
    hooks.start_thread = [](std::function<void()> body) { body(); };
    return hooks;
}

// Keeps a copy of the run's sink so the test can send later, like a worker
// that is still going.
AiJobHooks held(std::optional<EventSink>& out) {
    AiJobHooks hooks;
    // The copied sink keeps the channel open after the body has returned. The caller's optional is
    // captured by reference, so it has to outlive the start of the run, and resetting it plays the
    // part of the worker ending.
    hooks.run = [&out](const AiRequest&, EventSink& sink, const CancelFlag&) { out.emplace(sink); };
    hooks.start_thread = [](std::function<void()> body) { body(); };
    return hooks;
}

// One scripted run and the state expected after a single drain. An error of nullopt means that no
// error may be set.
struct DrainCase {
    const char* name;
    std::vector<AiEvent> events;
    AssistantStatus status;
    std::string result, thinking;
    std::optional<std::string> error;
    TokenUsage usage;
};

TEST(DrainAiEvents, TakesEveryWaitingEventAndStopsAtTheFinalOne) {
    // The message for a stopped run depends on the interface language, so English is chosen before
    // any run starts.
    test::InterfaceLanguage english(ENGLISH_ROW);
    const std::string stopped = "The AI run stopped without finishing. Try again.";
    const DrainCase cases[] = {
        {"two deltas in one frame", {AiEvent::text_delta("a"), AiEvent::text_delta("b"), AiEvent::done("end_turn")},
         AssistantStatus::Done, "ab", "", std::nullopt, {}},
        {"whole text replaces",
         {AiEvent::text_delta("x"), AiEvent::whole_text("whole"), AiEvent::text_delta("!"), AiEvent::done("")},
         AssistantStatus::Done, "whole!", "", std::nullopt, {}},
        {"nothing after done", {AiEvent::done("end_turn"), AiEvent::text_delta("late")}, AssistantStatus::Done, "", "",
         std::nullopt, {}},
        {"error keeps the text",
         {AiEvent::thinking_delta("t1"), AiEvent::thinking_delta("t2"), AiEvent::text_delta("part"),
          AiEvent::usage(3, 4), AiEvent::error("boom"), AiEvent::done("")},
         AssistantStatus::Failed, "part", "t1t2", "boom", {3, 4}},
        {"closed without any event", {}, AssistantStatus::Failed, "", "", stopped, {}},
        {"closed after some text", {AiEvent::text_delta("half")}, AssistantStatus::Failed, "half", "", stopped, {}},
    };
    // One drain has to settle each script. In "error keeps the text" the two thinking pieces join
    // to "t1t2", the text stays "part", the usage becomes 3 and 4, and the error ends the run, so
    // the done event behind it does not turn Failed into Done.
    for (const auto& c : cases) {
        AssistantState state;
        // Leftovers of an earlier run: the question has to survive the start, while the old result
        // and error have to be cleared by it.
        state.question = "kept";
        state.result = "old";
        state.error = "old error";
        start_ai_job(state, {}, AiRequest{}, "summary", "Title", ApplyMode::NewNote, scripted(c.events));
        // All events have been sent by now, yet the slot still says Running with an empty result:
        // only drain_ai_events moves events into the state.
        EXPECT_EQ(state.status, AssistantStatus::Running) << c.name;
        EXPECT_EQ(state.result, "") << c.name;
        EXPECT_EQ(state.error, std::nullopt) << c.name;
        drain_ai_events(state, std::chrono::steady_clock::now());
        EXPECT_EQ(state.status, c.status) << c.name;
        EXPECT_EQ(state.result, c.result) << c.name;
        EXPECT_EQ(state.thinking, c.thinking) << c.name;
        EXPECT_EQ(state.error, c.error) << c.name;
        EXPECT_EQ(state.usage, c.usage) << c.name;
        // A finished run gives up both its receiver and its cancel flag, so an empty events field
        // tells that nothing is being listened to.
        EXPECT_FALSE(state.events.has_value()) << c.name;
        EXPECT_FALSE(state.cancel) << c.name;
        EXPECT_EQ(state.question, "kept") << c.name;
        EXPECT_EQ(state.action_id, "summary") << c.name;
        EXPECT_EQ(state.job_title, "Title") << c.name;
        EXPECT_EQ(state.apply_mode, ApplyMode::NewNote) << c.name;
    }
}

// An answer that stopped early keeps its text and its reason, and is
// neither Done nor an error; a new run forgets the reason.
TEST(DrainAiEvents, AnIncompleteAnswerKeepsItsTextAndReason) {
    AssistantState state;
    start_ai_job(state, {}, AiRequest{}, "organize", "a.md", ApplyMode::ReplaceNote,
                 scripted({AiEvent::text_delta("half"), AiEvent::incomplete("cut"), AiEvent::done("late")}));
    // Incomplete is a final event, so draining stops there. The done event behind it is not
    // applied, which is why stop_reason stays empty below instead of becoming "late".
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_EQ(state.status, AssistantStatus::Incomplete);
    EXPECT_EQ(state.result, "half");
    EXPECT_EQ(state.ended_early, "cut");
    EXPECT_EQ(state.error, std::nullopt);
    EXPECT_EQ(state.stop_reason, "");
    EXPECT_FALSE(state.events.has_value());

    // The same state is used again without a reset by hand, so clearing ended_early is left to the
    // start of the run.
    start_ai_job(state, {}, AiRequest{}, "organize", "a.md", ApplyMode::ReplaceNote, scripted({AiEvent::done("x")}));
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_EQ(state.status, AssistantStatus::Done);
    EXPECT_EQ(state.ended_early, "");
}

// The sink refuses answer pieces past the cap (text and thinking together)
// and remembers it; other events still go out.
TEST(SendAiEvent, AnswerPiecesPastTheCapAreRefused) {
    auto events = test::collect_events([](EventSink& sink) {
        // With an even cap the two halves fill it exactly, which is still accepted. The single
        // byte "b" is then the first one over, and it is refused whole.
        const std::string half(MAX_ANSWER_BYTES / 2, 'a');
        EXPECT_TRUE(send_ai_event(sink, AiEvent::thinking_delta(half)));
        EXPECT_TRUE(send_ai_event(sink, AiEvent::text_delta(half)));
        EXPECT_FALSE(sink.over_cap);
        EXPECT_FALSE(send_ai_event(sink, AiEvent::text_delta("b")));
        EXPECT_TRUE(sink.over_cap);
        EXPECT_FALSE(send_ai_event(sink, AiEvent::whole_text("short")));  // nothing more once over
        EXPECT_TRUE(send_ai_event(sink, AiEvent::incomplete("cap")));
    });
    // The two accepted halves and the closing event arrive; the two refused pieces leave no trace
    // in the channel.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], AiEvent::incomplete("cap"));
}

TEST(DrainAiEvents, ElapsedRunsWhileRunningAndFreezesAfterwards) {
    AssistantState state;
    std::optional<EventSink> sink;
    start_ai_job(state, {}, AiRequest{}, "organize", "", ApplyMode::ReplaceNote, held(sink));
    // The run's own start time is the base for made-up frame times, so the test checks seconds of
    // elapsed time without sleeping.
    auto t0 = *state.started;
    // A frame time before the start gives zero, not a negative duration.
    drain_ai_events(state, t0 - 1s);
    EXPECT_EQ(state.elapsed, 0.0f);
    drain_ai_events(state, t0 + 1500ms);
    EXPECT_FLOAT_EQ(state.elapsed, 1.5f);
    send_ai_event(*sink, AiEvent::done(""));
    drain_ai_events(state, t0 + 2s);
    EXPECT_EQ(state.status, AssistantStatus::Done);
    EXPECT_FLOAT_EQ(state.elapsed, 2.0f);  // the frame that ends the run still counts
    // Seven seconds after the final frame the value is still 2.0, because a drain without a
    // running job leaves it alone.
    drain_ai_events(state, t0 + 9s);
    EXPECT_FLOAT_EQ(state.elapsed, 2.0f);
}

TEST(AiJob, CancelStopsListeningAndKeepsWhatArrived) {
    AssistantState state;
    std::optional<EventSink> sink;
    start_ai_job(state, {}, AiRequest{}, "organize", "", ApplyMode::ReplaceNote, held(sink));
    // Cancelling clears the state's own pointer, so a second owner is kept here to read the flag
    // afterwards, as the worker would.
    std::shared_ptr<CancelFlag> flag = state.cancel;
    EXPECT_TRUE(send_ai_event(*sink, AiEvent::text_delta("partial")));
    drain_ai_events(state, std::chrono::steady_clock::now());
    // Cancelling does two things: it raises the flag for the worker to see, and it drops the
    // receiver, so that even a worker that has not looked at the flag yet can no longer deliver
    // anything.
    cancel_assistant_job(state);
    EXPECT_EQ(state.status, AssistantStatus::Idle);
    EXPECT_TRUE(flag->load());
    EXPECT_FALSE(state.events.has_value());
    EXPECT_FALSE(send_ai_event(*sink, AiEvent::done("late")));  // dropped at the sender
    // With the receiver gone this drain has nothing to take, and it must not mistake the cancelled
    // run for one that stopped by itself, which would turn Idle into Failed.
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_EQ(state.status, AssistantStatus::Idle);
    EXPECT_EQ(state.result, "partial");

    // Cancelling when nothing runs leaves a finished status alone.
    state.status = AssistantStatus::Done;
    cancel_assistant_job(state);
    EXPECT_EQ(state.status, AssistantStatus::Done);
}

TEST(AiJob, ANewRunCancelsTheOldOneWhoseLaterEventsAreLost) {
    AssistantState state;
    std::optional<EventSink> first, second;
    start_ai_job(state, {}, AiRequest{}, "organize", "", ApplyMode::ReplaceNote, held(first));
    std::shared_ptr<CancelFlag> first_flag = state.cancel;
    send_ai_event(*first, AiEvent::text_delta("old"));
    drain_ai_events(state, std::chrono::steady_clock::now());
    ASSERT_EQ(state.result, "old");

    start_ai_job(state, {}, AiRequest{}, "tasks", "", ApplyMode::Append, held(second));
    // Starting again cancels the earlier run without a call to cancel_assistant_job. Each run has
    // its own flag, so raising the old one leaves the new one unset.
    EXPECT_TRUE(first_flag->load());
    EXPECT_FALSE(state.cancel->load());
    EXPECT_EQ(state.result, "");
    // The new run replaced the receiver of the first channel, so the old sender learns at once
    // that nobody listens.
    EXPECT_FALSE(send_ai_event(*first, AiEvent::text_delta("stale")));
    send_ai_event(*second, AiEvent::text_delta("new"));
    // This closes the first channel only. If the state still watched it, the drain below would see
    // an ended worker and report Failed instead of Running.
    first.reset();  // the old worker ends
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_EQ(state.result, "new");
    EXPECT_EQ(state.status, AssistantStatus::Running);
}

TEST(AiJob, AThreadThatCannotStartEndsTheRunAsAFailureInTheNextFrame) {
    test::InterfaceLanguage english(ENGLISH_ROW);
    AssistantState state;
    AiJobHooks hooks;
    bool ran = false;
    hooks.run = [&](const AiRequest&, EventSink&, const CancelFlag&) { ran = true; };
    // Throws the kind of error std::thread raises when the system has no thread to give.
    hooks.start_thread = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    start_ai_job(state, {}, AiRequest{}, "organize", "", ApplyMode::ReplaceNote, hooks);
    // start_ai_job lets no exception out and does not report the failure itself. The body was not
    // run and no sender is left, so the next drain finds a closed channel and ends the run with
    // the same message as for a worker that stopped.
    EXPECT_EQ(state.status, AssistantStatus::Running);
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_FALSE(ran);
    EXPECT_EQ(state.status, AssistantStatus::Failed);
    EXPECT_EQ(state.error, "The AI run stopped without finishing. Try again.");
    EXPECT_EQ(state.result, "");
}

TEST(AiJob, AFailedPreparationLetsTheEarlierRunFinishIt) {
    AssistantState state;
    std::optional<EventSink> sink;
    start_ai_job(state, {}, AiRequest{}, "organize", "", ApplyMode::ReplaceNote, held(sink));
    // Overwrites the status while the run's receiver is still in place. Draining goes by the
    // receiver, not by the status, so the waiting text is still added and the done event replaces
    // Failed.
    state.status = AssistantStatus::Failed;  // build_ai_request failed meanwhile
    state.error = "no key";
    send_ai_event(*sink, AiEvent::text_delta("more"));
    send_ai_event(*sink, AiEvent::done(""));
    drain_ai_events(state, std::chrono::steady_clock::now());
    EXPECT_EQ(state.status, AssistantStatus::Done);
    EXPECT_EQ(state.result, "more");
}

// A real "bw-llm" thread streaming from the loopback server; every event asks
// for a repaint, which is what wakes the test's frame loop.
TEST(AiJob, RealWorkerStreamsIntoTheSlot) {
    test::FakeHttpServer server;
    server.script({test::Piece::bytes(test::sse_head()),
                   test::Piece::bytes("data: {\"type\":\"content_block_start\",\"content_block\":{\"type\":\"text\"}}\n\n"
                                      "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"Hi\"}}\n\n"),
                   test::Piece::bytes("data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n"
                                      "data: {\"type\":\"message_stop\"}\n\n")});
    // The detached worker still asks for a repaint after its last event, when
    // this test may already be over: everything it touches is shared, never a
    // reference into this frame.
    struct Shared {
        HttpSettings http;
        // Guards the repaint count and the thread name, which both threads use. The settings need
        // no lock: they are filled in before the worker starts and only read after that.
        std::mutex m;
        std::condition_variable cv;
        int repaints = 0;
        std::string thread_name;
    };
    auto shared = std::make_shared<Shared>();
    shared->http.anthropic_base = server.base_url();
    AiJobHooks hooks;
    // Only the run hook is replaced; start_thread keeps its default, so the job creates its real
    // thread. The lambda holds its own share of Shared, which keeps the data alive for a worker
    // that outlasts the test.
    hooks.run = [shared](const AiRequest& r, EventSink& sink, const CancelFlag& c) {
        // Linux thread names have at most 15 characters and a NUL, and a smaller buffer could make
        // the call fail.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        {
            std::lock_guard lock(shared->m);
            shared->thread_name = name;
        }
        // Called after the lock is released: each event asks for a repaint, the repaint callback
        // locks the same mutex, and locking it twice on one thread would hang.
        run_ai_request(r, sink, c, shared->http);
    };
    AssistantState state;
    AiRequest request;
    request.provider = Provider::AnthropicApi;
    request.model = "claude-opus-5";
    start_ai_job(
        state,
        [shared] {
            {
                std::lock_guard lock(shared->m);
                ++shared->repaints;
            }
            shared->cv.notify_all();
        },
        request, "organize", "", ApplyMode::ReplaceNote, hooks);
    // The number of repaints already handled. Comparing it with the counter means that a request
    // made before the wait begins is not missed, and that several requests in a row may be served
    // by one drain.
    int seen = 0;
    while (state.status == AssistantStatus::Running) {
        std::unique_lock lock(shared->m);
        ASSERT_TRUE(shared->cv.wait_for(lock, 20s, [&] { return shared->repaints != seen; })) << "no repaint request";
        seen = shared->repaints;
        // Released before draining, so the worker can record its next repaint meanwhile.
        lock.unlock();
        drain_ai_events(state, std::chrono::steady_clock::now());
    }
    EXPECT_EQ(state.status, AssistantStatus::Done);
    EXPECT_EQ(state.result, "Hi");
    // The detached worker may still be counting a repaint, so the lock is needed even after the
    // run is done.
    std::lock_guard lock(shared->m);
    EXPECT_EQ(shared->thread_name, "bw-llm");
}

}  // namespace
}  // namespace bw
