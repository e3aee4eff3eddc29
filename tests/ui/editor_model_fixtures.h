#pragma once
// A fake glyph measure for the editor's pure tests: one unit per character,
// two for CJK, zero for combining marks and the CR of a line end.
#include "i18n/unicode.h"
#include "ui/widgets/soft_wrap.h"
#include "ui/widgets/text_units.h"

namespace bw::testing_support {

inline float fake_advance(const void*, char32_t c) {
    if (is_cluster_extender(c) || c == '\r') return 0.0f;  // as the widget measures them
    if (c >= 0x2E80 && text::is_cjk(c)) return 2.0f;
    if (c >= 0x1F000) return 2.0f;  // emoji
    return 1.0f;
}

inline GlyphAdvance fake_measure() { return GlyphAdvance{&fake_advance, nullptr}; }

}  // namespace bw::testing_support
