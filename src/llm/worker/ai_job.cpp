#include "llm/worker/ai_job.h"

#include <system_error>

#include "llm/anthropic.h"
#include "llm/cli/cli_backends.h"
#include "llm/openai/openai_client.h"
#include "platform/threads.h"
#include "shape/display_text.h"

namespace bw {

bool send_ai_event(EventSink& sink, AiEvent event) {
    // The answer's pieces count against the cap; one that would pass it is
    // dropped and the back end told to stop, so memory stays bounded.
    std::size_t text = sink.text_bytes, thinking = sink.thinking_bytes;
    bool piece = true;
    switch (event.kind) {
    case AiEvent::Kind::TextDelta: text += event.text.size(); break;
    case AiEvent::Kind::Text: text = event.text.size(); break;
    case AiEvent::Kind::ThinkingDelta: thinking += event.text.size(); break;
    default: piece = false; break;
    }
    // Past the cap the answer is cut whatever the provider says next: a
    // final line that carried the refused text must not finish it as Done.
    if (event.kind == AiEvent::Kind::Done && sink.over_cap) return false;
    if (piece) {
        if (sink.over_cap || text + thinking > MAX_ANSWER_BYTES) {
            sink.over_cap = true;
            return false;
        }
        sink.text_bytes = text;
        sink.thinking_bytes = thinking;
    }
    bool delivered = sink.tx.send(std::move(event));
    if (sink.repaint) sink.repaint();
    return delivered;
}

void run_ai_request(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const HttpSettings& http) {
    switch (request.provider) {
    case Provider::AnthropicApi:
        stream_anthropic(request, sink, cancel, http);
        return;
    case Provider::ClaudeSubscription:
        run_claude_code(request, sink, cancel);
        return;
    case Provider::OpenAiApi:
        stream_openai(request, sink, cancel, http);
        return;
    case Provider::ChatGptSubscription:
        run_codex(request, sink, cancel);
        return;
    }
}

void abandon_ai_job(AssistantState& state) {
    if (state.cancel) state.cancel->store(true, std::memory_order_relaxed);
    state.events.reset();
    state.cancel.reset();
}

void start_ai_job(AssistantState& state, std::function<void()> repaint, AiRequest request, std::string job_id,
                  std::string job_title, ApplyMode apply_mode, const AiJobHooks& hooks) {
    abandon_ai_job(state);
    state.status = AssistantStatus::Running;
    state.action_id = std::move(job_id);
    state.job_title = std::move(job_title);
    state.apply_mode = apply_mode;
    state.result.clear();
    state.thinking.clear();
    state.stop_reason.clear();
    state.ended_early.clear();
    state.confirm_apply.reset();  // a question asked about the previous answer
    state.error.reset();
    state.usage = {};
    state.started = std::chrono::steady_clock::now();
    state.elapsed = 0.0f;

    auto [tx, rx] = make_channel<AiEvent>();
    auto cancel = std::make_shared<CancelFlag>(false);
    state.events.emplace(std::move(rx));
    state.cancel = cancel;

    AiRunner run = hooks.run ? hooks.run : AiRunner([](const AiRequest& r, EventSink& s, const CancelFlag& c) {
        run_ai_request(r, s, c);
    });
    // ai_worker_main: the thread owns the request, the sending end and a
    // share of the flag; when it ends the channel closes.
    auto body = [request = std::move(request), sink = EventSink{std::move(tx), std::move(repaint)}, cancel,
                 run = std::move(run)]() mutable {
        run(request, sink, *cancel);
        if (sink.repaint) sink.repaint();
    };
    // When no thread starts, the start-up data and with it the only sender
    // are gone: the next drain sees the channel closed.
    if (!hooks.start_thread) {
        (void)start_named_thread("bw-llm", std::move(body));
        return;
    }
    try {
        hooks.start_thread(std::move(body));
    } catch (const std::system_error&) {
    }
}

void drain_ai_events(AssistantState& state, std::chrono::steady_clock::time_point now) {
    std::optional<AssistantStatus> ended;
    bool closed = false;
    while (state.events && !ended) {
        RecvResult<AiEvent> got = state.events->try_recv();
        if (got.status == RecvStatus::Empty) break;
        if (got.status == RecvStatus::Closed) {
            closed = true;
            if (state.status == AssistantStatus::Running) {
                state.error = std::string(tr("AI の実行が結果を返さずに終了しました。もう一度お試しください。",
                                             "The AI run stopped without finishing. Try again."));
                ended = AssistantStatus::Failed;
            }
            break;
        }
        AiEvent& e = *got.value;
        switch (e.kind) {
        case AiEvent::Kind::TextDelta:
            state.result += e.text;
            break;
        case AiEvent::Kind::Text:
            state.result = std::move(e.text);
            break;
        case AiEvent::Kind::ThinkingDelta:
            state.thinking += e.text;
            break;
        case AiEvent::Kind::Usage:
            state.usage = {e.input_tokens, e.output_tokens};
            break;
        case AiEvent::Kind::Done:
            state.stop_reason = std::move(e.text);
            ended = AssistantStatus::Done;
            break;
        case AiEvent::Kind::Error:
            state.error = std::move(e.text);
            ended = AssistantStatus::Failed;
            break;
        case AiEvent::Kind::Incomplete:
            state.ended_early = std::move(e.text);
            ended = AssistantStatus::Incomplete;
            break;
        }
    }
    if (state.started && state.status == AssistantStatus::Running) {
        auto d = now - *state.started;
        state.elapsed = d.count() < 0 ? 0.0f : std::chrono::duration<float>(d).count();
    }
    if (ended) state.status = *ended;
    // A closed channel needs no receiver even when the status was already
    // set elsewhere (a failed preparation while the old run finished).
    if (ended || closed) {
        state.events.reset();
        state.cancel.reset();
    }
}

void cancel_assistant_job(AssistantState& state) {
    abandon_ai_job(state);
    if (state.status == AssistantStatus::Running) state.status = AssistantStatus::Idle;
}

}  // namespace bw
