#pragma once
// The Anthropic Messages client: one POST to "{base}/v1/messages" with a
// streamed reply of server-sent events, turned into AiEvents as they arrive.
//
//   bw::stream_anthropic(request, sink, cancel);         // on the worker thread
//
// Ends with Done (the stop reason), or Error: API error events, refusals,
// error statuses, no reply, a cut stream, a cancel.
#include <string>
#include <string_view>

#include "llm/ai_types.h"
#include "llm/http_settings.h"

namespace bw {

// Models without adaptive thinking and the effort setting: ids beginning with
// "claude-haiku" or "claude-3", or containing "-4-5".
bool is_older_anthropic_model(std::string_view model);

// The compact request body with members in sorted order.
std::string anthropic_request_body(const AiRequest& request);

void stream_anthropic(const AiRequest& request, EventSink& sink, const CancelFlag& cancel,
                      const HttpSettings& http = {});

}  // namespace bw
