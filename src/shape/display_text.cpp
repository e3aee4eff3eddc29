#include "shape/display_text.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "fonts/script_fonts.h"
#include "i18n/catalog.h"
#include "i18n/languages.h"
#include "shape/shaping.h"

namespace bw {
namespace {

// Shaped texts by (language row, looked-up text). Entries are never removed
// or changed, so tr hands them out by reference. Keyed by the text's
// content rather than its address, so a caller passing a temporary can never
// be handed another text's entry.
struct ShapedCache {
    std::mutex mutex;
    std::unordered_map<std::string, const std::string*, StringHash, std::equal_to<>> entries;
    // The looked-up text of each shaped one, by the shaped text's storage.
    std::unordered_map<const char*, std::pair<std::size_t, LogicalText>> sources;
};

// Never destroyed: worker threads may still call tr while the process ends.
ShapedCache& cache() {
    static ShapedCache* c = new ShapedCache();
    return *c;
}

std::atomic<std::size_t> shaping_runs{0};

bool rtl_interface(std::uint8_t row) { return is_rtl_script(LANGUAGES[row].script); }

}  // namespace

std::string_view tr(std::string_view ja, std::string_view en) {
    std::uint8_t row = ui_language_row();
    std::string_view text = lookup_translation(row, ja, en);
    if (!needs_shaping(text)) return text;

    std::string key;
    key.reserve(text.size() + 1);
    key.push_back(static_cast<char>(row));
    key.append(text);

    // Held from the probe through shaping to the insertion, so both threads
    // asking for a new text at once shape it once. The shaping faces' read
    // lock is taken inside it, never the other way round.
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.entries.find(key); it != c.entries.end()) return *it->second;
    // Without any shaping font the text is shown as written, and the test is
    // made again next time (fonts may be installed later in the run).
    if (!has_shape_faces()) return text;
    shaping_runs.fetch_add(1, std::memory_order_relaxed);
    const std::string* shaped = new std::string(shape_text(text, rtl_interface(row)));
    const auto [it, added] = c.entries.emplace(std::move(key), shaped);
    // The logical text is read from the stored key, which lives as long as
    // the entry: `en` may be a caller's temporary.
    const std::string_view logical = std::string_view(it->first).substr(1);
    c.sources.emplace(shaped->data(), std::pair{shaped->size(), LogicalText{logical, rtl_interface(row)}});
    return *shaped;
}

std::string tr_fmt(std::string_view ja, std::string_view en, std::span<const PlaceholderArg> args) {
    std::uint8_t row = ui_language_row();
    const std::string_view pattern = lookup_translation(row, ja, en);
    std::string filled = fill_placeholders(pattern, args);
    if (!needs_shaping(filled)) return filled;
    // Each value is laid out on its own direction, apart from the words
    // around it: a path after Arabic words keeps its leading "/" at its
    // start, and a Hebrew name in an English sentence reads as one piece.
    // The shaper drops the isolate marks.
    std::vector<PlaceholderArg> isolated(args.begin(), args.end());
    for (PlaceholderArg& a : isolated) a.value = "\u2068" + a.value + "\u2069";
    return shape_text(fill_placeholders(pattern, isolated), rtl_interface(row));
}

std::string lookup_count(std::string_view name, std::size_t count, TextPair one, TextPair many,
                         std::initializer_list<PlaceholderArg> more) {
    std::vector<PlaceholderArg> args(more.begin(), more.end());
    args.push_back({name, std::to_string(count)});
    return fill_placeholders(lookup_translation(ui_language_row(), count == 1 ? one : many), args);
}

std::string tr_count(std::string_view name, std::size_t count, TextPair one, TextPair many,
                     std::initializer_list<PlaceholderArg> more) {
    return shape_for_display(lookup_count(name, count, one, many, more));
}

std::string shape_for_display(std::string_view text) {
    if (!needs_shaping(text)) return std::string(text);
    return shape_text(text, rtl_interface(ui_language_row()));
}

std::optional<LogicalText> logical_form(std::string_view shown) {
    if (shown.empty()) return std::nullopt;
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    const auto it = c.sources.find(shown.data());
    // Only the whole text: a part of it has no logical counterpart.
    if (it == c.sources.end() || it->second.first != shown.size()) return std::nullopt;
    return it->second.second;
}

std::size_t shaped_text_cache_size() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    return c.entries.size();
}

std::size_t tr_shaping_count() { return shaping_runs.load(std::memory_order_relaxed); }

}  // namespace bw
