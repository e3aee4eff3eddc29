#pragma once
// A paragraph of styled runs in reading order made ready for the flow with
// the registered shaping faces (text_flow/paragraph.h): what every view that
// lays out running text draws. Kept per thread for the next frame's call
// with the same runs (a bounded store), as views draw their text every frame.
//
//   const FlowParagraph& para = display_paragraph(runs, flow::BaseDirection::Auto);
//   opt.flow.direction = para.direction;
//   rich_text(para.runs, opt);
#include <span>

#include "text_flow/paragraph.h"

namespace bw {

// The reference stays valid until the next call on this thread.
const FlowParagraph& display_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base);

// The base direction of interface text: right to left in a right-to-left
// interface language when the text holds a right-to-left character (as tr
// shapes it), else from the first strong character.
flow::BaseDirection interface_base(std::string_view text, bool rtl_interface);

}  // namespace bw
