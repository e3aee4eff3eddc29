#pragma once
// Placeholders for the dialogs that are built later (Print, Printers, Save
// as HTML / PDF): each is an empty window of its final width that closes
// with its close button or Escape. Their outcomes already follow the dialog
// switch's rules (dialog_outcome.cpp).
//
//   later_dialog_body(380);
namespace bw {

void later_dialog_body(float width);

}  // namespace bw
