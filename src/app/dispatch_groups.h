#pragma once
// The dispatcher's groups: one overload per Action variant, each defined in
// the file of its group. Only dispatch.cpp calls these.
#include "app/action.h"
#include "app/app.h"

namespace bw::dispatch {

// Notes and files (actions_notes.cpp).
void apply(App& app, act::OpenNote& a);
void apply(App& app, act::OpenPath& a);
void apply(App& app, act::Save& a);
void apply(App& app, act::NewNote& a);
void apply(App& app, act::CreateNote& a);
void apply(App& app, act::AskNewFolder& a);
void apply(App& app, act::AskDelete& a);
void apply(App& app, act::Rename& a);
void apply(App& app, act::MoveNote& a);
void apply(App& app, act::SelectFolder& a);
void apply(App& app, act::SetColor& a);
void apply(App& app, act::TogglePin& a);
void apply(App& app, act::SetTags& a);
void apply(App& app, act::FormatText& a);
void apply(App& app, act::Reload& a);
void apply(App& app, act::CopyText& a);
void apply(App& app, act::FocusSearch& a);
void apply(App& app, act::SetQuery& a);
void apply(App& app, act::OpenFolder& a);

// View, appearance and settings (actions_view.cpp).
void apply(App& app, act::SetPane& a);
void apply(App& app, act::ShowNoteView& a);
void apply(App& app, act::SetTheme& a);
void apply(App& app, act::SetFontPairing& a);
void apply(App& app, act::SetLanguage& a);
void apply(App& app, act::OpenSettings& a);
void apply(App& app, act::SetProvider& a);

// Assistant (actions_assistant.cpp).
void apply(App& app, act::RunAssistant& a);
void apply(App& app, act::SummarizeResults& a);
void apply(App& app, act::CancelAi& a);
void apply(App& app, act::TestConnection& a);
void apply(App& app, act::ApplyResult& a);
void apply(App& app, act::ClearAiResult& a);

// Print and export (actions_print.cpp).
void apply(App& app, act::Print& a);
void apply(App& app, act::PrinterAction& a);
void apply(App& app, act::OpenExport& a);

}  // namespace bw::dispatch
