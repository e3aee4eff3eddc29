#pragma once
// The display text lookup every screen uses: a Japanese–English pair in the
// current interface language, shaped for display when its script needs it.
// Stored texts (titles, file names, prompts) use lookup_translation instead.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "i18n/lookup.h"

namespace bw {

// The pair in the current interface language (UI_LANGUAGE), shaped when it
// holds complex-script text. The view stays valid until the process ends
// (the literals of the pair, a catalog value, or a cached shaped text), and
// its data is NUL-terminated whenever the pair's literals are. With no
// shaping font registered, text that needs shaping comes back unshaped and
// is not cached. Safe on any thread.
std::string_view tr(std::string_view ja, std::string_view en);

// Like tr, with the "{name}" placeholders filled before shaping. Never
// cached; with no shaping font the text still comes back in visual order.
std::string tr_fmt(std::string_view ja, std::string_view en, std::span<const PlaceholderArg> args);
inline std::string tr_fmt(std::string_view ja, std::string_view en, std::initializer_list<PlaceholderArg> args) {
    return tr_fmt(ja, en, std::span<const PlaceholderArg>(args.begin(), args.size()));
}

// A text about a number of things, so that one reads as the singular:
// `one` when `count` is 1, else `many`; the "{name}" placeholder gets the
// number and `more` fills the others. Write both as TextPair literals in the
// call, where the catalog check reads them:
//   tr_count("count", n, TextPair{"{count} 件", "{count} note"}, TextPair{"{count} 件", "{count} notes"})
std::string tr_count(std::string_view name, std::size_t count, TextPair one, TextPair many,
                     std::initializer_list<PlaceholderArg> more = {});
// The same text unshaped, for a part of a longer text: a text shaped twice
// would come out reversed, so the whole goes through shape_for_display once.
std::string lookup_count(std::string_view name, std::size_t count, TextPair one, TextPair many,
                         std::initializer_list<PlaceholderArg> more = {});
// Interface text put together from unshaped parts, shaped as tr_fmt shapes.
std::string shape_for_display(std::string_view text);

// The text tr shaped into `shown`, when `shown` is a shaped text tr handed
// out (the same storage, not merely equal): what wrapping labels break into
// lines in reading order before each line is shaped on its own.
struct LogicalText {
    std::string_view text;  // the looked-up text, in logical order, unshaped
    bool rtl_base = false;  // shaped as right-to-left interface text
};
std::optional<LogicalText> logical_form(std::string_view shown);

// For tests: how many texts the shaped-text cache holds, and how many times
// tr has run the shaper.
std::size_t shaped_text_cache_size();
std::size_t tr_shaping_count();

}  // namespace bw
