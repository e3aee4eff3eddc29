// Assistant actions: runs on a note, on the search hits and as a connection
// test; cancelling; applying and clearing the result.
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "app/assistant_ops.h"
#include "app/dispatch_groups.h"
#include "app/note_lifecycle.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "llm/actions/assistant_actions.h"
#include "llm/actions/prompts.h"
#include "llm/provider.h"
#include "shape/display_text.h"
#include "storage/trash.h"
#include "storage/wall_clock.h"

namespace bw {

namespace {

// build_ai_request's refusal as the App shows it: the reason in the panel,
// and the settings window open on the connection.
std::optional<AiRequest> request_or_report(App& app, std::string system, std::string user) {
    auto request = build_ai_request(app.config, std::move(system), std::move(user));
    if (request) return std::move(*request);
    report_not_ready(app.assistant, std::move(request.error()));
    app.config.llm_panel_open = true;
    app.dialog = dlg::Settings{};
    return std::nullopt;
}

void start_run(App& app, AiRequest request, std::string_view job_id, std::string job_title, ApplyMode mode) {
    app.config.llm_panel_open = true;  // written with the next settings save
    auto repaint = [ask = app.seams.request_repaint_after] {
        if (ask) ask(AppClock::duration::zero());
    };
    start_ai_job(app.assistant, std::move(repaint), std::move(request), std::string(job_id), std::move(job_title),
                 mode, app.seams.ai_job);
    // The running time is measured on the App's one clock.
    app.assistant.started = app.now();
}

bool is_note_run(const AssistantState& a) { return find_assistant_action(a.action_id) != nullptr; }

}  // namespace

std::optional<AssistantTarget> assistant_target(const App& app) {
    if (app.current_note) return AssistantTarget{app.current_note->title, app.current_note->rel_path, app.editor_text};
    if (app.last_opened_path) {
        if (auto i = find_note_index(app, *app.last_opened_path)) {
            const Note& n = app.notes[*i];
            return AssistantTarget{n.title, n.rel_path, n.body};
        }
    }
    return std::nullopt;
}

void run_assistant_action(App& app, std::string_view action_id) {
    const AssistantAction* action = find_assistant_action(action_id);
    if (!action) return;
    const std::optional<AssistantTarget> target = assistant_target(app);
    if (!target) {
        set_status_str(app, tr("先にノートを開くか選択してください", "Open or select a note first"));
        return;
    }
    if (text::trim(target->text).empty()) {
        set_status_str(app, tr("ノートが空です", "The note is empty"));
        return;
    }
    const std::string question(text::trim(app.assistant.question));
    if (action->needs_input && question.empty()) {
        set_status_str(app, tr("質問を入力してください", "Type your question"));
        return;
    }
    const PromptLanguage lang = prompt_language_for(ui_language_row());
    std::string user = action_user_prompt(lang, {target->title, target->rel_path, target->text}, question);
    std::string job_title(target->rel_path);
    auto request = request_or_report(app, action_system_prompt(*action), std::move(user));
    if (!request) return;
    start_run(app, std::move(*request), action->id, std::move(job_title), action->apply_mode);
}

void summarize_search_results(App& app) {
    if (app.results.empty()) {
        set_status_str(app, tr("検索結果がありません", "No search results"));
        return;
    }
    const std::uint8_t row = ui_language_row();
    const PromptLanguage lang = prompt_language_for(row);
    CrossNoteIterator it{app.results, app.notes, lang};
    std::vector<CrossNoteItem> items;
    while (auto item = next_cross_note(it)) items.push_back(std::move(*item));

    const std::string_view question = text::trim(app.assistant.question);
    const std::string instructions =
        question.empty() ? cross_default_instruction(lang, app.query) : std::string(question);
    auto request = request_or_report(app, cross_system_prompt(), cross_user_prompt(lang, items, instructions));
    if (!request) return;
    // Kept unshaped: it becomes the title of a note saved from the result.
    start_run(app, std::move(*request), "cross", cross_job_title(row, app.query, items.size()), ApplyMode::NewNote);
}

void run_connection_test(App& app) {
    app.dialog = dlg::None{};
    auto request = request_or_report(app, std::string(TEST_SYSTEM_PROMPT), std::string(TEST_USER_PROMPT));
    if (!request) return;
    request->effort = "low";
    request->max_tokens = std::min(request->max_tokens, TEST_MAX_TOKENS);
    request->show_thinking = false;
    start_run(app, std::move(*request), "test",
              std::string(lookup_translation(ui_language_row(), "接続テスト", "Connection test")), ApplyMode::Append);
}

void cancel_assistant_run(App& app) {
    cancel_assistant_job(app.assistant);
    set_status_str(app, tr("LLM の実行を中止しました", "Cancelled the AI request"));
}

std::optional<std::string> apply_refusal(const App& app, ApplyMode mode) {
    if (mode == ApplyMode::NewNote) return std::nullopt;
    if (!app.current_note)
        return std::string(tr("ノートが開かれていません。「新規ノートとして保存」を使ってください",
                              "No note is open. Use “New note” instead"));
    // A result made from one note must never overwrite another: the user may
    // have opened a different note while the run streamed.
    if (is_note_run(app.assistant) && app.current_note->rel_path != app.assistant.job_title) {
        std::string title = app.assistant.job_title;
        for (const Note& n : app.notes)
            if (n.rel_path == app.assistant.job_title) title = n.title;
        return tr_fmt("この回答は別のノート「{title}」のものです。「新規ノート」を使ってください",
                      "This answer belongs to another note ({title}). Use “New note” instead", {{"title", title}});
    }
    // Replacing with half an answer would save a cut-off text over the note.
    if (mode == ApplyMode::ReplaceNote && app.assistant.status == AssistantStatus::Running)
        return std::string(tr("結果を受信中です。終わるまで待ってから置き換えてください",
                              "The answer is still coming in. Wait until it is complete to replace the note"));
    return std::nullopt;
}

void follow_moved_note(App& app, std::string_view old_rel_path, std::string_view new_rel_path) {
    AssistantState& a = app.assistant;
    if (is_note_run(a) && a.job_title == old_rel_path) a.job_title = std::string(new_rel_path);
}

void apply_assistant_result(App& app, ApplyMode mode, bool confirmed) {
    const std::string result(text::trim(app.assistant.result));
    app.assistant.confirm_apply.reset();
    if (result.empty()) {
        set_status_str(app, tr("適用できる結果がありません", "Nothing to apply"));
        return;
    }
    // Half an answer reaches a note only when the user says so; the panel
    // asks next to the apply choices.
    // An answer still coming in is just as unfinished once appended, and so
    // is the text that arrived before a run failed.
    const AssistantStatus status = app.assistant.status;
    const bool unfinished = status == AssistantStatus::Incomplete || status == AssistantStatus::Failed ||
                            (status == AssistantStatus::Running && mode == ApplyMode::Append);
    if (unfinished && !confirmed) {
        app.assistant.confirm_apply = mode;
        return;
    }
    const std::uint8_t row = ui_language_row();
    if (mode == ApplyMode::NewNote) {
        std::filesystem::path folder;
        if (app.current_note && app.current_note->path.has_parent_path()) folder = app.current_note->path.parent_path();
        else folder = current_folder(app);
        std::string base;
        if (app.assistant.action_id == "cross") base = app.assistant.job_title;
        else if (app.current_note) base = app.current_note->title;
        else base = generated_base(row);
        std::string title = new_note_title(row, base, new_note_suffix(row, app.assistant.action_id));
        app.actions.push_back(act::CreateNote{std::move(folder), std::move(title), replaced_text(result)});
        return;
    }
    if (auto refused = apply_refusal(app, mode)) {
        set_status(app, std::move(*refused));
        return;
    }
    // The note as it was on disk stays in .trash, besides the editor's undo,
    // so an apply can be taken back even after the program closed. A note
    // whose file is gone has no old version to keep.
    std::optional<std::filesystem::path> copy;
    std::error_code missing;
    if (std::filesystem::exists(app.current_note->path, missing)) {
        auto copied = copy_into_trash(app.scanned_workspace, app.current_note->path, wall_clock_now());
        if (!copied) {
            report_save_failure(app, copied.error());
            return;
        }
        copy = std::move(*copied);
    }
    app.editor_text = mode == ApplyMode::ReplaceNote ? replaced_text(result) : appended_text(app.editor_text, result);
    ++app.editor_generation;
    app.dirty = true;
    app.last_edit = app.now();
    // The panel stays open over the grid and the results: the changed note
    // comes on screen, so no note changes out of sight.
    app.note_view_shown = true;
    if (!text::trim(app.query).empty()) app.note_over_results = true;
    // save_open_note shows "Save failed: …" itself and keeps the text dirty
    // for the autosave to retry; only a written note is reported as changed.
    if (!save_open_note(app)) return;
    if (!copy) {
        set_status_str(app, mode == ApplyMode::ReplaceNote ? tr("本文を置き換えました", "Replaced the note")
                                                           : tr("末尾に追記しました", "Appended to the note"));
        return;
    }
    const std::string name = copy->filename().string();
    set_status(app, mode == ApplyMode::ReplaceNote
                        ? tr_fmt("本文を置き換えました。元の版は .trash にあります: {name}",
                                 "Replaced the note. The previous version is in .trash: {name}", {{"name", name}})
                        : tr_fmt("末尾に追記しました。元の版は .trash にあります: {name}",
                                 "Appended to the note. The previous version is in .trash: {name}", {{"name", name}}));
}

void clear_assistant_result(App& app) {
    AssistantState& a = app.assistant;
    abandon_ai_job(a);
    a.result.clear();
    a.thinking.clear();
    a.error.reset();
    a.ended_early.clear();
    a.confirm_apply.reset();
    a.status = AssistantStatus::Idle;
}

namespace dispatch {

void apply(App& app, act::RunAssistant& a) { run_assistant_action(app, a.action_id); }
void apply(App& app, act::SummarizeResults&) { summarize_search_results(app); }
void apply(App& app, act::CancelAi&) { cancel_assistant_run(app); }
void apply(App& app, act::TestConnection&) { run_connection_test(app); }
void apply(App& app, act::ApplyResult& a) { apply_assistant_result(app, a.mode, a.confirmed); }
void apply(App& app, act::ClearAiResult&) { clear_assistant_result(app); }

}  // namespace dispatch

}  // namespace bw
