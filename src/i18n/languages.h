#pragma once
// The 57 interface languages, their writing systems and the process-wide
// current interface language.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Stored as its number in FontSetup and compared everywhere: keep the order.
enum class Script : std::uint8_t {
    Latin,
    Cyrillic,
    Greek,
    Arabic,
    Hebrew,
    Devanagari,
    Bengali,
    Tamil,
    Telugu,
    Thai,
    Myanmar,
    Ethiopic,
    Japanese,
    HanSimplified,
    HanTraditional,
    Hangul,
};
inline constexpr std::size_t SCRIPT_COUNT = 16;

struct Language {
    std::string_view code;
    std::string_view native;
    std::string_view english;
    std::string_view japanese;
    Script script;
};

inline constexpr std::size_t LANGUAGE_COUNT = 57;
inline constexpr std::uint8_t ENGLISH_ROW = 15;
inline constexpr std::uint8_t JAPANESE_ROW = 29;

extern const std::array<Language, LANGUAGE_COUNT> LANGUAGES;

// The current interface language as a row number. Written only on the GUI
// thread; a reader that sees the previous value for a moment does no harm.
extern std::atomic<std::uint8_t> UI_LANGUAGE;

// UI_LANGUAGE, with a value of 57 or more read as English.
std::uint8_t ui_language_row();

// The row whose code equals `code` exactly (settings store "zh-Hans" as
// "zh-hans", so callers compare case-insensitively through this overload).
std::optional<std::uint8_t> language_row_by_code(std::string_view code);
std::optional<std::uint8_t> language_row_by_code_ignoring_case(std::string_view code);

// A row of 57 or more is a broken invariant and ends the process.
std::string_view language_native_name(std::uint8_t row);

std::string_view script_name(Script script);
bool is_rtl_script(Script script);
// Latin, Cyrillic and Greek need no installed font of their own.
bool script_needs_font(Script script);

// Lower-cases with the full Unicode mapping and folds Latin accents to their
// base letter, dropping apostrophes: for searching the language list.
std::string fold_for_search(std::string_view text);

// Ends the process: an internal invariant does not hold.
[[noreturn]] void broken_invariant(const char* what);

}  // namespace bw
