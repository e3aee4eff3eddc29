#pragma once
// The getting-started note written into an empty workspace: a short tour of
// the program in Japanese and in English, compiled into the executable.
#include <array>
#include <string_view>

#include "i18n/lookup.h"

namespace bw {

// ("ja", Japanese text) and ("en", English text), for pick_localized.
std::array<LocalizedEntry, 2> getting_started_documents();

// The document for the current interface language (English for every
// language but Japanese).
std::string_view getting_started_body();

// The note's stored title in the current interface language (unshaped).
std::string_view getting_started_title();

}  // namespace bw
