#pragma once
// Everything that changes notes, settings or background work is asked for as
// an Action, appended to App::actions by drawing code, shortcuts, start-up
// and a few actions themselves, and performed in queue order at the end of
// the frame by the dispatcher.
//
//   app.actions.push_back(act::OpenPath{path, OpenMode::Viewer});
//   app.actions.push_back(act::CopyText{std::string(selection)});
//   std::visit([&](auto& a) { … }, action);
//
// Every variant owns its payload (texts and paths are copies), so later edits
// of the App in the same frame don't reach a queued action. The one exception
// is RunAssistant's id, which points into the constant assistant-action table.
// The variants keep their fixed order: a variant's index is its tag.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/config.h"
#include "editor/editor_commands.h"
#include "llm/ai_types.h"
#include "print/print_types.h"
#include "storage/note.h"

namespace bw {

// How OpenPath shows the note: Editor keeps the pane in use, Viewer switches
// it to Preview.
enum class OpenMode : std::uint8_t { Editor, Viewer };

namespace act {

struct OpenNote {  // an index into App::notes
    std::size_t index = 0;
    bool operator==(const OpenNote&) const = default;
};
struct OpenPath {  // an absolute file path
    std::filesystem::path path;
    OpenMode mode = OpenMode::Editor;
    // The editor takes the keyboard once the note is open (the note named
    // on the command line, like a new note, is there to be typed into).
    bool focus_editor = false;
    bool operator==(const OpenPath&) const = default;
};
struct Save {
    // The open note's file is not valid UTF-8 and the user chose to write it
    // back as UTF-8 (undecodable bytes become U+FFFD).
    bool convert_to_utf8 = false;
    bool operator==(const Save&) const = default;
};
struct NewNote {  // an absolute folder path
    std::filesystem::path folder;
    bool operator==(const NewNote&) const = default;
};
struct CreateNote {
    std::filesystem::path folder;
    std::string title;
    std::string body;
    bool operator==(const CreateNote&) const = default;
};
struct AskNewFolder {
    std::filesystem::path parent;
    bool operator==(const AskNewFolder&) const = default;
};
struct AskDelete {
    std::filesystem::path path;
    bool operator==(const AskDelete&) const = default;
};
struct Rename {
    std::string title;
    bool operator==(const Rename&) const = default;
};
struct MoveNote {  // destination folder path
    std::filesystem::path folder;
    bool operator==(const MoveNote&) const = default;
};
struct SelectFolder {  // workspace-relative "/" key; none = all notes
    std::optional<std::string> key;
    bool operator==(const SelectFolder&) const = default;
};
struct SetPane {
    Pane pane = Pane::Split;
    bool operator==(const SetPane&) const = default;
};
struct ShowNoteView {
    bool shown = false;
    bool operator==(const ShowNoteView&) const = default;
};
// Colour and pin act on the note at `path` when one is given (a card's
// menu), else on the open note, else on the note last opened.
struct SetColor {
    NoteColor color = NoteColor::Default;
    std::optional<std::filesystem::path> path;
    bool operator==(const SetColor&) const = default;
};
struct TogglePin {
    std::optional<std::filesystem::path> path;
    bool operator==(const TogglePin&) const = default;
};
struct SetTags {
    std::vector<std::string> tags;
    bool operator==(const SetTags&) const = default;
};
struct FormatText {
    EditorCommand command = EditorCommand::Bold;
    std::uint8_t level = 0;  // headings only
    bool operator==(const FormatText&) const = default;
};
struct Reload {
    bool operator==(const Reload&) const = default;
};
struct SetTheme {
    Theme theme = Theme::KeepLight;
    bool operator==(const SetTheme&) const = default;
};
struct SetFontPairing {
    FontPairing pairing = FontPairing::Auto;
    bool operator==(const SetFontPairing&) const = default;
};
struct SetLanguage {
    LanguageChoice choice;
    bool operator==(const SetLanguage&) const = default;
};
struct OpenSettings {
    bool operator==(const OpenSettings&) const = default;
};
struct RunAssistant {
    // The `id` of a row of the constant assistant-action table (static
    // storage); never a view of a text that can change or go away.
    std::string_view action_id;
    bool operator==(const RunAssistant&) const = default;
};
struct SummarizeResults {
    bool operator==(const SummarizeResults&) const = default;
};
struct CancelAi {
    bool operator==(const CancelAi&) const = default;
};
struct TestConnection {
    bool operator==(const TestConnection&) const = default;
};
struct SetProvider {
    Provider provider = Provider::AnthropicApi;
    bool operator==(const SetProvider&) const = default;
};
struct ApplyResult {
    ApplyMode mode = ApplyMode::ReplaceNote;
    bool confirmed = false;  // the user agreed to apply an answer that ended early
    bool operator==(const ApplyResult&) const = default;
};
struct ClearAiResult {
    bool operator==(const ClearAiResult&) const = default;
};
struct CopyText {
    std::string text;
    bool operator==(const CopyText&) const = default;
};
struct FocusSearch {
    bool operator==(const FocusSearch&) const = default;
};
struct SetQuery {
    std::string text;
    bool operator==(const SetQuery&) const = default;
};
struct OpenFolder {
    bool operator==(const OpenFolder&) const = default;
};
struct Print {
    bool operator==(const Print&) const = default;
};
struct PrinterAction {
    PrinterSettingsTarget target = PrinterSettingsTarget::CupsAdminPage;
    bool operator==(const PrinterAction&) const = default;
};
struct OpenExport {
    bool operator==(const OpenExport&) const = default;
};

}  // namespace act

using Action = std::variant<act::OpenNote, act::OpenPath, act::Save, act::NewNote, act::CreateNote,
                            act::AskNewFolder, act::AskDelete, act::Rename, act::MoveNote, act::SelectFolder,
                            act::SetPane, act::ShowNoteView, act::SetColor, act::TogglePin, act::SetTags,
                            act::FormatText, act::Reload, act::SetTheme, act::SetFontPairing, act::SetLanguage,
                            act::OpenSettings, act::RunAssistant, act::SummarizeResults, act::CancelAi,
                            act::TestConnection, act::SetProvider, act::ApplyResult, act::ClearAiResult,
                            act::CopyText, act::FocusSearch, act::SetQuery, act::OpenFolder, act::Print,
                            act::PrinterAction, act::OpenExport>;

inline constexpr std::size_t ACTION_VARIANT_COUNT = std::variant_size_v<Action>;
static_assert(ACTION_VARIANT_COUNT == 35);

// The pane open_note gets for an OpenPath: none keeps the pane in use.
inline std::optional<Pane> pane_for_open_mode(OpenMode mode) {
    return mode == OpenMode::Viewer ? std::optional<Pane>(Pane::Preview) : std::nullopt;
}

}  // namespace bw
