/*
 * Holds the table of assistant actions and builds the system prompt of a run. A caller finds a row
 * by id or walks the table, then passes the row to action_system_prompt; the cross-note summary
 * has no row and uses cross_system_prompt instead. Both go through one helper, so the shared
 * output rules close every system prompt built here. The table is constant and no call leaves
 * state behind.
 */
#include "llm/actions/assistant_actions.h"

namespace bw {

// Rows are filled by position, so the order of values must follow the members of AssistantAction.
// A new row needs ASSISTANT_ACTION_COUNT raised with it. The ids "expand", "summary", "outline"
// and "llm_ready" are also matched in new_note_suffix; renaming one here alone would give its new
// notes the general suffix.
const std::array<AssistantAction, ASSISTANT_ACTION_COUNT> ASSISTANT_ACTIONS = {{
    {"organize", "\u267B", TextPair{"内容を整理する", "Organize"},
     TextPair{"散らかったメモを、見出し・箇条書き・表で構造化した読みやすい Markdown に組み直します。情報は削らず並べ替えます。",
              "Restructures messy notes into readable Markdown with headings, lists and tables. Nothing is dropped — "
              "only rearranged."},
     ORGANIZE_PROMPT, ApplyMode::ReplaceNote, false},
    {"summary", "\U0001F4DD", TextPair{"要約を作る", "Summarize"},
     TextPair{"冒頭に置ける短い要約（3 行の結論 + 要点リスト）を生成します。既定は本文の先頭に追記。",
              "Writes a short summary (conclusion + key points) you can put at the top. Appended by default."},
     SUMMARY_PROMPT, ApplyMode::Append, false},
    {"llm_ready", "\U0001F4E4", TextPair{"LLM 入力用 MD を生成", "Make LLM-ready Markdown"},
     TextPair{"他の LLM に丸ごと貼り付けるための、文脈が自己完結した構造化 Markdown を生成します。新規ノートとして保存するのが既定。",
              "Turns the note into self-contained, structured Markdown you can paste into any LLM. Saved as a new "
              "note by default."},
     LLM_READY_PROMPT, ApplyMode::NewNote, false},
    {"outline", "\U0001F4D1", TextPair{"構成案にする", "Outline"},
     TextPair{"内容から章立て（アウトライン）だけを抽出します。長い資料を書き始める前の骨組み作りに。",
              "Extracts just the chapter structure — a skeleton before you start writing."},
     OUTLINE_PROMPT, ApplyMode::NewNote, false},
    {"tasks", "\u2705", TextPair{"TODO を抽出", "Extract TODOs"},
     TextPair{"本文に埋もれている「やること」をチェックリストに起こします。",
              "Pulls the action items buried in the text into a checklist."},
     TASKS_PROMPT, ApplyMode::Append, false},
    {"proofread", "\U0001F50D", TextPair{"校正する", "Proofread"},
     TextPair{"誤字脱字・表記ゆれ・崩れた Markdown を直します。内容と語調は変えません。",
              "Fixes typos, inconsistent spelling and broken Markdown without changing content or tone."},
     PROOFREAD_PROMPT, ApplyMode::ReplaceNote, false},
    {"tags", "\U0001F3F7", TextPair{"タイトルとタグを提案", "Suggest title & tags"},
     TextPair{"内容に合うノートタイトルと検索しやすいタグを提案します。", "Suggests a fitting title and searchable tags."},
     TAGS_PROMPT, ApplyMode::Append, false},
    {"expand", "\u2712", TextPair{"書き足す", "Expand"},
     TextPair{"箇条書きのメモから、読める文章に展開します。", "Turns bullet notes into readable prose."}, EXPAND_PROMPT,
     ApplyMode::NewNote, false},
    {"rewrite", "\u270F", TextPair{"指示どおりに書き換える", "Rewrite as instructed"},
     TextPair{"「です・ます調にして」「表を追加して」など、書いた指示どおりにノート全体を書き換えます。",
              "Rewrites the whole note following your instruction, e.g. “make it formal” or “add a table”."},
     REWRITE_PROMPT, ApplyMode::ReplaceNote, true},
    {"ask", "\U0001F4AC", TextPair{"このノートについて質問", "Ask about this note"},
     TextPair{"ノートを文脈として渡し、自由に質問します。", "Ask anything with the note as context."}, ASK_PROMPT,
     ApplyMode::Append, true},
}};

// The pointer leads into the static table, so it stays valid and must not be freed. An unknown id,
// the empty one included, gives null, which a caller has to check before using the row.
const AssistantAction* find_assistant_action(std::string_view id) {
    // Taken by reference: with a copy, the address returned would die with the loop.
    for (const AssistantAction& a : ASSISTANT_ACTIONS)
        if (a.id == id) return &a;
    return nullptr;
}

namespace {

std::string with_output_rules(std::string_view prompt) {
    std::string s(prompt);
    s += "\n\n";
    s += COMMON_OUTPUT_RULES;
    return s;
}

}  // namespace

std::string action_system_prompt(const AssistantAction& action) { return with_output_rules(action.prompt); }

std::string cross_system_prompt() { return with_output_rules(CROSS_NOTE_PROMPT); }

}  // namespace bw
