#pragma once
// Putting the prompts of a run together, and naming what a run leaves behind.
//
//   PromptLanguage lang = prompt_language_for(ui_language_row());
//   std::string user = action_user_prompt(lang, {title, rel_path, editor_text}, question);
//   CrossNoteIterator it{app.results, app.notes, lang};
//   while (auto item = next_cross_note(it)) items.push_back(std::move(*item));
//   std::string cross = cross_user_prompt(lang, items, instructions);
//   std::string title = new_note_title(row, base, new_note_suffix(row, job_id));
//
// The small pieces around the note (intro, guard, headings) exist only in
// Japanese and English: Japanese for a Japanese interface, English for every
// other one. They are not interface texts and are never shaped. Everything
// here is pure: no App, no GUI.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "storage/note.h"

namespace bw {

enum class PromptLanguage : std::uint8_t { English, Japanese };
PromptLanguage prompt_language_for(std::uint8_t ui_row);

// "&" → "&amp;", then '"' → "&quot;", then "<" → "&lt;"; ">" and "'" stay.
std::string escape_note_attr(std::string_view text);

// One note as sent: the text unchanged inside a <note> element with its title
// and path as attributes, closed on a line of its own.
struct NoteForPrompt {
    std::string_view title;
    std::string_view rel_path;
    std::string_view text;
};
std::string note_wrapper(const NoteForPrompt& note);

// Intro, the wrapped note, the guard sentence, and when `question` (already
// trimmed) is not empty the heading of the user's instructions with it.
std::string action_user_prompt(PromptLanguage lang, const NoteForPrompt& note, std::string_view question);

// One note of a cross-note summary (owned copies; body possibly cut).
struct CrossNoteItem {
    std::string title;
    std::string rel_path;
    std::string body;
    bool operator==(const CrossNoteItem&) const = default;
};

inline constexpr std::size_t CROSS_NOTE_LIMIT = 12;      // notes sent at most
inline constexpr std::size_t CROSS_BODY_CHARS = 6000;    // characters of a body sent whole

// Walks the ranked hits. Only the first CROSS_NOTE_LIMIT hits count; a hit
// whose note index is outside `notes` gives nothing but still uses one up.
struct CrossNoteIterator {
    std::span<const SearchHit> hits;
    std::span<const Note> notes;
    PromptLanguage lang = PromptLanguage::English;
    std::size_t remaining = CROSS_NOTE_LIMIT;
    std::size_t next = 0;
};
std::optional<CrossNoteItem> next_cross_note(CrossNoteIterator& it);

// The body cut to CROSS_BODY_CHARS characters plus the truncation marker when
// it is longer; characters are Unicode scalar values.
std::string cut_cross_body(std::string_view body, PromptLanguage lang);

// The cross intro with the count, every wrapped note followed by a blank line,
// the guard, the instructions heading, the instructions (trimmed) and a line feed.
std::string cross_user_prompt(PromptLanguage lang, std::span<const CrossNoteItem> items,
                              std::string_view instructions);
// The instructions when the user typed none: the summary of the query's notes.
std::string cross_default_instruction(PromptLanguage lang, std::string_view query);

// The two fixed texts of the connection test (English in every language).
inline constexpr std::string_view TEST_SYSTEM_PROMPT = "You are a connection test. Reply with exactly: OK";
inline constexpr std::string_view TEST_USER_PROMPT = "ping";
inline constexpr std::uint32_t TEST_MAX_TOKENS = 1024;

// Stored texts, looked up unshaped in the interface language `row`:
// the job title of a cross-note summary (also the base of its new note's title),
std::string cross_job_title(std::uint8_t row, std::string_view query, std::size_t count);
// the suffix a new note gets after a run with this job id,
std::string_view new_note_suffix(std::uint8_t row, std::string_view job_id);
// the base without an open note,
std::string_view generated_base(std::uint8_t row);
// and "{base} ({suffix})" ("{base}（{suffix}）" in Japanese).
std::string new_note_title(std::uint8_t row, std::string_view base, std::string_view suffix);

// What applying a result does to the editor text.
std::string replaced_text(std::string_view trimmed_result);
std::string appended_text(std::string_view editor_text, std::string_view trimmed_result);

// The token estimate shown for a text of `chars` characters (Unicode scalar
// values): floor(c / 2) + floor(c / 4).
std::size_t estimate_tokens(std::size_t chars);

}  // namespace bw
