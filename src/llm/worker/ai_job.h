#pragma once
// One assistant run at a time on its own "bw-llm" thread, reporting AiEvents
// over a channel that the frame drains into the App's assistant slot.
//
//   // dispatcher, RunAssistant (after build_ai_request succeeded):
//   bw::start_ai_job(app.assistant, [&runner] { runner.request_repaint(); },
//                    std::move(request), action.id, std::move(title), action.apply_mode);
//   // frame, before the panels:
//   bw::drain_ai_events(app.assistant, std::chrono::steady_clock::now());
//   if (app.assistant.status == bw::AssistantStatus::Running) /* repaint in 80 ms */;
//   // dispatcher, CancelAi (the App wrapper adds the status message):
//   bw::cancel_assistant_job(app.assistant);
//   app.set_status(bw::tr("LLM の実行を中止しました", "Cancelled the AI request"));
//   // ClearAssistantResult: abandon_ai_job, then empty the slot's texts.
//
// A new run cancels the old one; the two never share a channel or a flag, so
// nothing the abandoned worker still sends reaches the slot.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "llm/ai_types.h"
#include "llm/http_settings.h"

namespace bw {

// Runs one request on the calling thread and reports through the sink.
using AiRunner = std::function<void(const AiRequest&, EventSink&, const CancelFlag&)>;
// Starts `body` on a new detached thread; throws std::system_error when no
// thread can be started.
using ThreadStarter = std::function<void(std::function<void()> body)>;

// Seams for tests; empty members mean the program's own behaviour
// (run_ai_request with default settings; a detached thread named "bw-llm").
struct AiJobHooks {
    AiRunner run;
    ThreadStarter start_thread;
};

// Sends one event and asks the GUI for a frame. An event of an abandoned run
// is dropped silently; false tells the back end nobody listens any more.
bool send_ai_event(EventSink& sink, AiEvent event);

// Dispatches by provider: Anthropic and OpenAI streaming clients, Claude Code
// and Codex command-line runs. Returns when the run is over.
void run_ai_request(const AiRequest& request, EventSink& sink, const CancelFlag& cancel,
                    const HttpSettings& http = {});

// Raises the running job's flag (if any) and drops its receiver and flag.
void abandon_ai_job(AssistantState& state);

// Abandons any running job, resets the slot for a new run (the question stays)
// and starts the worker. A thread that cannot start is not reported here: the
// next drain finds the channel closed without a final event.
void start_ai_job(AssistantState& state, std::function<void()> repaint, AiRequest request, std::string job_id,
                  std::string job_title, ApplyMode apply_mode, const AiJobHooks& hooks = {});

// Takes every waiting event into the slot (stopping at Done or Error),
// updates `elapsed` while running, and ends the run when it finished. A
// channel that closed without a final event ends the run as Failed: a worker
// that stopped without saying why must not look like a finished answer.
void drain_ai_events(AssistantState& state, std::chrono::steady_clock::time_point now);

// The slot's half of cancelling (CancelAi): abandon the job; Running becomes
// Idle, Done, Incomplete and Failed stay. Result, thinking, usage and elapsed remain.
void cancel_assistant_job(AssistantState& state);

}  // namespace bw
