#pragma once
// The built-in tables of wanted fonts, in priority order.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "fonts/discovery.h"

namespace bw {

extern const std::array<FontCandidate, 7> LATIN_SANS_FONTS;
extern const std::array<FontCandidate, 5> LATIN_SERIF_FONTS;
extern const std::array<FontCandidate, 10> LATIN_MONO_FONTS;

// One list per CjkVariant, in the order JP, SC, TC, KR.
extern const std::array<std::span<const FontCandidate>, 4> CJK_SANS_FONTS;
extern const std::array<std::span<const FontCandidate>, 4> CJK_SERIF_FONTS;
extern const std::array<std::span<const FontCandidate>, 4> CJK_MONO_FONTS;

// The fallback list of one of the scripts Arabic..Ethiopic and the character
// a font must have to count as covering it.
struct ScriptFallback {
    Script script;
    char32_t sample;
    std::span<const FontCandidate> candidates;
};
extern const std::array<ScriptFallback, 9> SCRIPT_FALLBACK_FONTS;
std::optional<ScriptFallback> script_fallback(Script script);

// A matching key costs 1000 for each of these it holds and the wanted key
// does not.
extern const std::array<std::string_view, 14> STYLE_WORDS;

}  // namespace bw
