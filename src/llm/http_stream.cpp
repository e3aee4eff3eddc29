/*
 * Posts one request over HTTPS, hands each JSON event of the streamed reply to a handler as it
 * arrives, and words the messages a run can end with. stream_sse drives libcurl on the calling
 * thread, and libcurl calls on_header and on_body from inside that loop. on_body cuts the bytes
 * into lines, and handle_line parses each one and calls the handler. The callbacks only leave a
 * verdict in the shared Transfer and abort; the final event for the sink is chosen after the loop.
 * SseEnd::Reported means that event was sent, while Stopped and BodyEnded mean stream_sse sent
 * none.
 */
#include "llm/http_stream.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "i18n/unicode.h"
#include "llm/line_assembler.h"
#include "llm/worker/ai_job.h"
#include "platform/curl_library.h"
#include "shape/display_text.h"

namespace bw {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string connection_failed_text(std::string_view error) {
    return tr_fmt("接続に失敗しました: {e}\n（ネットワークとプロキシ設定を確認してください）",
                  "Connection failed: {e}\n(Check your network and proxy settings)", {{"e", std::string(error)}});
}

std::string cancelled_text() { return std::string(tr("キャンセルしました", "Cancelled")); }

std::string api_error_text(std::string_view message) {
    return tr_fmt("API エラー: {msg}", "API error: {msg}", {{"msg", std::string(message)}});
}

std::string closed_early_text() {
    return std::string(tr("回答が終わる前に接続が閉じられました", "the connection closed before the answer was complete"));
}

std::string connection_broke_text(std::string_view error) {
    return tr_fmt("接続が途中で切れました（{e}）", "the connection broke off ({e})", {{"e", std::string(error)}});
}

// The shift turns bytes into whole MiB, rounding down: 8388608 >> 20 is 8.
std::string answer_too_long_text() {
    return tr_fmt("回答が上限の {mib} MiB を超えました", "the answer passed the {mib} MiB limit",
                  {{"mib", std::to_string(MAX_ANSWER_BYTES >> 20)}});
}

std::string line_too_long_text() {
    return tr_fmt("応答の 1 行が上限の {mib} MiB を超えました", "a line of the reply passed the {mib} MiB limit",
                  {{"mib", std::to_string(MAX_LINE_BYTES >> 20)}});
}

std::string token_limit_text(std::string_view reason) {
    return tr_fmt("出力がトークン上限（{reason}）に達しました。設定で上限を上げてください",
                  "the output reached the token limit ({reason}); raise it in Settings", {{"reason", std::string(reason)}});
}

std::string tool_ended_early_text(std::string_view tool) {
    return tr_fmt("{tool} が最終結果を出さずに終了しました", "{tool} exited without its final result",
                  {{"tool", std::string(tool)}});
}

// The count of text bytes in the sink decides: with any text the run ends as incomplete and why is
// the reason shown, otherwise as an error. error_if_empty replaces the whole error message;
// without it, why is wrapped in the general "No readable answer" sentence.
void end_unfinished(EventSink& sink, const std::string& why, std::optional<std::string> error_if_empty) {
    if (sink.text_bytes > 0) {
        send_ai_event(sink, AiEvent::incomplete(why));
        return;
    }
    if (!error_if_empty)
        error_if_empty = tr_fmt("読み取れる回答が届きませんでした（{reason}）", "No readable answer arrived ({reason})",
                                {{"reason", why}});
    send_ai_event(sink, AiEvent::error(std::move(*error_if_empty)));
}

// The result points into j, so it is good only while j lives unchanged. An empty path gives j
// itself, arrays are not entered, and a member holding JSON null is found: it gives a pointer to
// that null value, not nullptr.
const json* member_at(const json& j, std::initializer_list<std::string_view> path) {
    const json* at = &j;
    for (std::string_view key : path) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

const std::string* string_at(const json& j, std::initializer_list<std::string_view> path) {
    const json* m = member_at(j, path);
    return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
}

// Negative numbers, fractions and non-numbers give no value: -1 and 12.0 are both refused. The
// parser stores non-negative integers as unsigned; the signed branch takes those that code put in
// as signed.
std::optional<uint32_t> token_value(const json* m) {
    if (!m) return std::nullopt;
    if (m->is_number_unsigned()) return static_cast<uint32_t>(m->get<uint64_t>());
    if (m->is_number_integer() && m->get<int64_t>() >= 0) return static_cast<uint32_t>(m->get<int64_t>());
    return std::nullopt;
}

// A missing or unusable count reads as 0 here; use token_value where that must differ from a real
// 0.
uint32_t token_count(const json& j, std::initializer_list<std::string_view> path) {
    return token_value(member_at(j, path)).value_or(0);
}

// With the default error handler dump throws on invalid UTF-8; this one writes a replacement
// character instead.
std::string compact_json(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string http_error_message(uint16_t status, std::string_view body) {
    std::string text = text::decode_utf8_lossy(body);
    std::string detail;
    // Parsing without exceptions gives a discarded value for an empty or non-JSON body. That is no
    // object, so the start of the raw text is shown instead.
    json parsed = json::parse(text, nullptr, false);
    if (const std::string* m = parsed.is_object() ? string_at(parsed, {"error", "message"}) : nullptr)
        detail = *m;
    else
        detail = text.substr(0, text::char_to_byte(text, 400));

    std::string_view friendly;
    switch (status) {
    case 400: friendly = tr("リクエストが不正です。モデル名や設定値を確認してください。", "Bad request. Check the model name and settings."); break;
    case 401: friendly = tr("API キーが無効です。設定画面でキーを入れ直してください。", "The API key is invalid. Re-enter it in Settings."); break;
    case 403: friendly = tr("このキーではこのモデルを使えません。", "This key can't use this model."); break;
    case 404: friendly = tr("モデルが見つかりません。モデル名を確認してください。", "Model not found. Check the model name."); break;
    case 413: friendly = tr("ノートが大きすぎます。分割して渡してください。", "The note is too large. Split it and try again."); break;
    case 429: friendly = tr("レート制限に達しました。少し待ってから再実行してください。", "Rate limited. Wait a moment and try again."); break;
    default:
        // A 503 gets the outage advice; a 418 gets none and reads "HTTP 418: " followed by the
        // detail.
        if (status >= 500 && status <= 599)
            friendly = tr("Anthropic 側の一時的な障害の可能性があります。時間をおいて再実行してください。",
                          "The provider may be having a temporary outage. Try again later.");
    }
    std::string out = "HTTP " + std::to_string(status) + ": ";
    if (!friendly.empty()) {
        out += friendly;
        out += "\n\n";
    }
    out += detail;
    return out;
}

namespace {

// Continue is never stored in Transfer::stopped; the other three end the reading.
enum class LineVerdict { Continue, Stop, Cancelled, OverCap };

// State shared with the write callback while one transfer runs.
struct Transfer {
    const CurlApi* curl = nullptr;
    CURL* easy = nullptr;
    const CancelFlag* cancel = nullptr;
    const SseHandler* on_event = nullptr;
    const EventSink* sink = nullptr;
    long status = 0;           // 0 until the reply's status line arrived
    bool streaming = false;    // a 2xx reply: the body is an event stream
    std::string error_body;    // the body of any other reply
    LineAssembler lines{MAX_LINE_BYTES};
    std::size_t error_body_cap = 64 * 1024;  // an error reply's body is only shown in part
    std::optional<LineVerdict> stopped;  // set when a line ended the reading
    // Starts at construction, so the read time-out also runs while connecting, before any byte has
    // come.
    Clock::time_point last_data = Clock::now();

    bool is_2xx() const { return status >= 200 && status <= 299; }

    // Each "data:" line is parsed by itself, so an event's JSON has to fit on one line; other
    // fields, blank lines and unparsable data are skipped. The cap is tested before the handler's
    // answer, so a handler that passes the cap and also asks to stop counts as OverCap.
    LineVerdict handle_line(std::string_view line) {
        if (cancel->load(std::memory_order_relaxed)) return LineVerdict::Cancelled;
        if (!line.starts_with("data:")) return LineVerdict::Continue;
        std::string_view data = text::trim(line.substr(5));
        if (data.empty() || data == "[DONE]") return LineVerdict::Continue;
        json event = json::parse(data, nullptr, false);
        if (event.is_discarded()) return LineVerdict::Continue;
        const bool go_on = (*on_event)(event);
        if (sink->over_cap) return LineVerdict::OverCap;
        return go_on ? LineVerdict::Continue : LineVerdict::Stop;
    }

    // False has two causes: a verdict, kept in stopped, or a line past its cap, which leaves
    // stopped empty and shows in lines.too_long().
    bool feed(std::string_view bytes) {
        return lines.feed(bytes, [&](std::string line) {
            LineVerdict v = handle_line(line);
            if (v == LineVerdict::Continue) return true;
            stopped = v;
            return false;
        });
    }
};

// Headers count as a sign of life for the read time-out. Returning any other size would make
// libcurl abort.
std::size_t on_header(char*, std::size_t size, std::size_t n, void* user) {
    static_cast<Transfer*>(user)->last_data = Clock::now();
    return size * n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    t->last_data = Clock::now();
    // The headers are complete once body bytes arrive, so the status can be read here, and it
    // settles how the whole body is treated.
    if (t->status == 0) {
        t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
        t->streaming = t->is_2xx();
    }
    if (!t->streaming) {
        // The inner min keeps the subtraction from wrapping below zero. With 65000 bytes stored
        // and 1000 arriving, 536 are kept; the rest is dropped but reported as taken, so the
        // transfer goes on.
        t->error_body.append(data, std::min(bytes, t->error_body_cap - std::min(t->error_body_cap, t->error_body.size())));
        return bytes;
    }
    return t->feed(std::string_view(data, bytes)) ? bytes : 0;  // 0 aborts the transfer
}

}  // namespace

SseEnd stream_sse(const HttpPost& post, const HttpSettings& settings, const CancelFlag& cancel, EventSink& sink,
                  const SseHandler& on_event) {
    // Loaded by the first request: a start without one maps none of it.
    auto loaded = curl_library(settings.test_curl_library.empty() ? CURL_LIBRARY : settings.test_curl_library);
    if (!loaded) {
        send_ai_event(sink, AiEvent::error(connection_failed_text(loaded.error())));
        return SseEnd::Reported;
    }
    const CurlApi& curl = **loaded;
    std::unique_ptr<CURL, decltype(curl.easy_cleanup)> easy(curl.easy_init(), curl.easy_cleanup);
    std::unique_ptr<CURLM, decltype(curl.multi_cleanup)> multi(curl.multi_init(), curl.multi_cleanup);
    if (!easy || !multi) {
        send_ai_event(sink, AiEvent::error(connection_failed_text(curl.easy_strerror(CURLE_OUT_OF_MEMORY))));
        return SseEnd::Reported;
    }
    std::unique_ptr<curl_slist, decltype(curl.slist_free_all)> headers(nullptr, curl.slist_free_all);
    // The append returns the list's head, so ownership is released for the call and taken back
    // from its result. libcurl doesn't copy the list; it must live through the transfer.
    for (const auto& h : post.headers) headers.reset(curl.slist_append(headers.release(), h.c_str()));
    // Large bodies would otherwise wait for a "100 Continue" first.
    headers.reset(curl.slist_append(headers.release(), "Expect:"));

    Transfer t;
    t.curl = &curl;
    t.easy = easy.get();
    t.cancel = &cancel;
    t.on_event = &on_event;
    t.sink = &sink;
    char errbuf[CURL_ERROR_SIZE] = {};

    CURL* c = easy.get();
    curl.easy_setopt(c, CURLOPT_URL, post.url.c_str());
    curl.easy_setopt(c, CURLOPT_POST, 1L);
    // The size goes first because the next option copies that many bytes; without it libcurl would
    // measure the body up to its first zero byte.
    curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    curl.easy_setopt(c, CURLOPT_COPYPOSTFIELDS, post.body.c_str());
    curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_PROXY, "");
    // A redirect is not followed, so a 3xx reply is reported as an HTTP error.
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
    // No limit on the whole transfer: a long answer may stream on as long as data keeps coming.
    curl.easy_setopt(c, CURLOPT_TIMEOUT, 0L);
    curl.easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!settings.test_ca_file.empty()) curl.easy_setopt(c, CURLOPT_CAINFO, settings.test_ca_file.c_str());

    curl.multi_add_handle(multi.get(), c);
    bool timed_out = false;
    bool cancelled = false;
    CURLcode result = CURLE_OK;
    // libcurl has no per-read time-out, so the loop keeps its own clock of the
    // last byte; it also looks at the cancel flag while the stream is silent.
    for (;;) {
        int running = 0;
        curl.multi_perform(multi.get(), &running);
        if (!running) break;
        if (cancel.load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        auto since = Clock::now() - t.last_data;
        if (since >= settings.read_timeout) {
            timed_out = true;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(settings.read_timeout - since);
        // At most 100 ms pass in one wait, so a cancel is noticed soon. The added 1 makes up for
        // rounding down: with 0.4 ms left the wait is 1 ms, not a busy loop of zero waits.
        int wait_ms = static_cast<int>(std::clamp<long long>(left.count() + 1, 1, 100));
        curl.multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr);
    }
    int queued = 0;
    // Read before the handle is removed, since removal invalidates its messages. After a time-out
    // or cancel no message is queued and result stays CURLE_OK.
    while (CURLMsg* msg = curl.multi_info_read(multi.get(), &queued))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    curl.multi_remove_handle(multi.get(), c);
    // A reply without a body never reached on_body, so its status is fetched here.
    if (t.status == 0) curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);

    auto failure_text = [&] {
        if (timed_out) return std::string(curl.easy_strerror(CURLE_OPERATION_TIMEDOUT));
        return errbuf[0] ? std::string(errbuf) : std::string(curl.easy_strerror(result));
    };

    // Verdicts come before result: a callback that aborts makes libcurl report a write error,
    // which would otherwise pass for a broken connection.
    if (cancelled || t.stopped == LineVerdict::Cancelled) {
        send_ai_event(sink, AiEvent::error(cancelled_text()));
        return SseEnd::Reported;
    }
    if (t.stopped == LineVerdict::Stop) return SseEnd::Stopped;
    if (t.stopped == LineVerdict::OverCap) {
        end_unfinished(sink, answer_too_long_text());
        return SseEnd::Reported;
    }
    if (t.lines.too_long()) {
        end_unfinished(sink, line_too_long_text());
        return SseEnd::Reported;
    }
    if (t.status == 0) {
        send_ai_event(sink, AiEvent::error(connection_failed_text(failure_text())));
        return SseEnd::Reported;
    }
    if (!t.is_2xx()) {
        // A body that broke off is left out, and the message keeps only the status and its advice.
        bool complete = !timed_out && result == CURLE_OK;
        send_ai_event(sink, AiEvent::error(http_error_message(static_cast<uint16_t>(t.status),
                                                              complete ? std::string_view(t.error_body) : "")));
        return SseEnd::Reported;
    }
    if (timed_out || result != CURLE_OK) {
        // A cut stream: what arrived stays in the result, but the run must
        // not end as if the answer were complete.
        end_unfinished(sink, connection_broke_text(failure_text()), connection_failed_text(failure_text()));
        return SseEnd::Reported;
    }
    // The last line may lack a line feed. It is handled only after a clean end, so half a line
    // from a cut stream is never taken for an event.
    if (auto last = t.lines.finish()) {
        LineVerdict v = t.handle_line(*last);
        if (v == LineVerdict::Cancelled) {
            send_ai_event(sink, AiEvent::error(cancelled_text()));
            return SseEnd::Reported;
        }
        if (v == LineVerdict::Stop) return SseEnd::Stopped;
        if (v == LineVerdict::OverCap) {
            end_unfinished(sink, answer_too_long_text());
            return SseEnd::Reported;
        }
    }
    return SseEnd::BodyEnded;
}

}  // namespace bw
