#include "shape/shaping.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "i18n/unicode.h"
#include "text_flow/paragraph.h"

namespace bw {
namespace {

struct Range {
    char32_t first, last;
};

struct ScriptRanges {
    Script script;
    std::initializer_list<Range> ranges;
};

const ScriptRanges SHAPING_RANGES[] = {
    {Script::Hebrew, {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}},
    {Script::Arabic, {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}},
    {Script::Devanagari, {{0x0900, 0x097F}, {0xA8E0, 0xA8FF}}},
    {Script::Bengali, {{0x0980, 0x09FF}}},
    {Script::Tamil, {{0x0B80, 0x0BFF}}},
    {Script::Telugu, {{0x0C00, 0x0C7F}}},
    {Script::Thai, {{0x0E00, 0x0E7F}}},
    {Script::Myanmar, {{0x1000, 0x109F}, {0xA9E0, 0xA9FF}, {0xAA60, 0xAA7F}}},
};

bool in_ranges(char32_t c, std::initializer_list<Range> ranges) {
    for (const auto& r : ranges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

// Characters that belong to the segment they stand in.
bool is_joining(char32_t c) {
    return c == 0x0964 || c == 0x0965 || c == 0x200C || c == 0x200D || c == 0x25CC || (c >= 0xFE00 && c <= 0xFE0F);
}

using text::is_bidi_control;

// Unshaped right-to-left text in display order: grapheme clusters (a letter
// and its marks, an emoji and its modifier, a flag) reversed, brackets
// mirrored.
std::string reverse_for_display(std::string_view segment) { return unshaped_display_form(segment, true); }

using GlyphClusters = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The glyphs of one segment as private-use characters; nothing when the
// face lacks a glyph for some character. `clusters` (when given) gets the
// byte ranges of the result that hold one cluster of several glyphs.
std::optional<std::string> shape_segment(std::string_view segment, bool rtl, const ShapeFace& face,
                                         GlyphClusters* clusters = nullptr) {
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), segment.data(), static_cast<int>(segment.size()), 0,
                       static_cast<int>(segment.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // HarfBuzz keeps a zero-width joiner or non-joiner as the space glyph
    // with no advance; the GUI draws every glyph at its own advance, so that
    // glyph would open a gap inside the word. It has done its work once the
    // word is shaped.
    hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_shape(face.font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    std::string out;
    std::size_t cluster_start = 0;  // byte of the first glyph of the current cluster
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t glyph = infos[i].codepoint;
        if (glyph == 0 || glyph >= face.glyph_count) return std::nullopt;
        // HarfBuzz gives every glyph the cluster it was shaped from, whole
        // grapheme clusters at the least; reordered glyphs share one.
        if (clusters && i > 0 && infos[i].cluster != infos[i - 1].cluster) {
            if (i > 1 && infos[i - 2].cluster == infos[i - 1].cluster)
                clusters->emplace_back(static_cast<std::uint32_t>(cluster_start), static_cast<std::uint32_t>(out.size()));
            cluster_start = out.size();
        }
        text::append_utf8(out, face.pua_base + glyph);
    }
    if (clusters && count > 1 && infos[count - 1].cluster == infos[count - 2].cluster)
        clusters->emplace_back(static_cast<std::uint32_t>(cluster_start), static_cast<std::uint32_t>(out.size()));
    return out;
}

struct Segment {
    std::size_t begin, end;  // bytes of the run
    std::optional<Script> script;
};

// One visual run of one direction: split into script segments, shape each,
// and append them in display order.
void shape_run(std::string_view run, bool rtl, std::span<const ShapeFace> faces, std::string& out,
               GlyphClusters* clusters = nullptr) {
    std::vector<Segment> segments;
    std::size_t pos = 0;
    while (pos < run.size()) {
        std::size_t at = pos;
        char32_t c = text::decode_next(run, pos);
        std::optional<Script> script = shaping_script_of(c);
        if (!script && is_joining(c) && !segments.empty()) script = segments.back().script;
        if (!segments.empty() && segments.back().script == script) {
            segments.back().end = pos;
        } else {
            segments.push_back({at, pos, script});
        }
    }
    std::vector<std::string> shown;
    std::vector<GlyphClusters> shown_clusters(clusters ? segments.size() : 0);
    shown.reserve(segments.size());
    for (const auto& seg : segments) {
        std::string_view piece = run.substr(seg.begin, seg.end - seg.begin);
        const ShapeFace* face = nullptr;
        if (seg.script) {
            for (const auto& f : faces) {
                if (f.serves(*seg.script)) {
                    face = &f;
                    break;
                }
            }
        }
        std::optional<std::string> glyphs;
        if (face) glyphs = shape_segment(piece, rtl, *face, clusters ? &shown_clusters[shown.size()] : nullptr);
        if (!glyphs && clusters) shown_clusters[shown.size()].clear();
        if (glyphs) {
            shown.push_back(std::move(*glyphs));
        } else {
            shown.push_back(rtl ? reverse_for_display(piece) : strip_bidi_controls(piece));
        }
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::size_t i = rtl ? shown.size() - 1 - k : k;
        if (clusters) {
            const auto at = static_cast<std::uint32_t>(out.size());
            for (const auto& [first, last] : shown_clusters[i]) clusters->emplace_back(first + at, last + at);
        }
        out += shown[i];
    }
}

struct BidiDeleter {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiDeleter>;

}  // namespace

std::optional<Script> shaping_script_of(char32_t c) {
    if (c < 0x0590) return std::nullopt;
    for (const auto& entry : SHAPING_RANGES) {
        if (in_ranges(c, entry.ranges)) return entry.script;
    }
    return std::nullopt;
}

bool is_rtl_char(char32_t c) {
    auto script = shaping_script_of(c);
    return script == Script::Hebrew || script == Script::Arabic;
}

bool needs_shaping(std::string_view text) {
    // Every shaping character lies in U+0590–U+109F, U+A8E0–U+AA7F or
    // U+FB1D–U+FEFF, so its UTF-8 form starts with 0xD6–0xE1, 0xEA or 0xEF;
    // other bytes (ASCII, continuation bytes, the leads of CJK and the rest)
    // are passed over without decoding.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) > 0xD5; })) {
        return false;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b <= 0xD5 || (b >= 0xE2 && b <= 0xE9) || (b >= 0xEB && b <= 0xEE) || b >= 0xF0) {
            ++i;
            continue;
        }
        std::size_t pos = i;
        if (shaping_script_of(text::decode_next(text, pos))) return true;
        i = pos;
    }
    return false;
}

bool starts_right_to_left(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = text::decode_next(text, pos);
        if (is_rtl_char(c)) {
            bool arabic_digit_or_punctuation = (c >= 0x0600 && c <= 0x061B) || (c >= 0x0660 && c <= 0x066C) ||
                                               (c >= 0x06F0 && c <= 0x06F9);
            if (!arabic_digit_or_punctuation) return true;
            continue;
        }
        bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (ascii_letter || (c >= 0x00AA && text::is_alphabetic(c))) return false;
    }
    return false;
}

bool has_rtl_glyphs(std::string_view text) {
    // Wrapping labels ask this of every shaped text each frame: the faces'
    // read lock is taken once, at the first private-use character.
    std::optional<ShapeFacesReader> reader;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = text::decode_next(text, pos);
        if (is_rtl_char(c)) return true;
        if (c >= PUA_BMP_START && (c <= PUA_BMP_END || c >= PUA_PLANE15_START)) {
            if (!reader) reader.emplace();
            for (const auto& face : reader->faces()) {
                if (face.owns(c) && (face.serves(Script::Arabic) || face.serves(Script::Hebrew))) return true;
            }
        }
    }
    return false;
}

namespace {

// Whether a private-use code in `text` is a glyph of a shaping face that
// `wanted` accepts.
template <class Wanted>
bool has_shaped_glyph_where(std::string_view text, Wanted wanted) {
    // Private-use characters lead with 0xEE, 0xEF (U+E000–U+FFFF) or 0xF3, 0xF4.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xEE; })) return false;
    std::optional<ShapeFacesReader> reader;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (c < PUA_BMP_START || (c > PUA_BMP_END && c < PUA_PLANE15_START)) continue;
        if (!reader) reader.emplace();
        for (const auto& face : reader->faces())
            if (face.owns(c) && wanted(face)) return true;
    }
    return false;
}

}  // namespace

bool has_script_glyphs(std::string_view text, Script script) {
    return has_shaped_glyph_where(text, [script](const auto& face) { return face.serves(script); });
}

bool has_any_shaped_glyph(std::string_view text) {
    return has_shaped_glyph_where(text, [](const auto&) { return true; });
}

bool is_shaped_glyph_code(char32_t c) {
    if (c < PUA_BMP_START || (c > PUA_BMP_END && c < PUA_PLANE15_START)) return false;
    ShapeFacesReader reader;
    return std::any_of(reader.faces().begin(), reader.faces().end(), [&](const ShapeFace& f) { return f.owns(c); });
}

std::string without_shaped_glyph_codes(std::string_view text) {
    // The private-use characters' UTF-8 forms lead with 0xEE, 0xEF (U+E000–
    // U+FFFF) or 0xF3, 0xF4 (planes 15 and 16): other text is copied as is.
    if (std::none_of(text.begin(), text.end(), [](char b) {
            auto u = static_cast<unsigned char>(b);
            return u == 0xEE || u == 0xEF || u == 0xF3 || u == 0xF4;
        }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos;
        char32_t c = text::decode_next(text, pos);
        if (is_shaped_glyph_code(c))
            text::append_utf8(out, text::REPLACEMENT_CHARACTER);
        else
            out.append(text.substr(at, pos - at));
    }
    return out;
}

std::string strip_bidi_controls(std::string_view text) { return text::without_bidi_controls(text); }

std::string shape_one_direction(std::string_view text, bool rtl, std::vector<std::pair<std::uint32_t, std::uint32_t>>* clusters) {
    if (!needs_shaping(text)) return rtl ? reverse_for_display(text) : strip_bidi_controls(text);
    ShapeFacesReader reader;
    std::string out;
    out.reserve(text.size() * 2);
    shape_run(text, rtl, reader.faces(), out, clusters);
    return out;
}

std::string shape_text(std::string_view text, bool rtl_base) {
    if (!needs_shaping(text)) return std::string(text);
    ShapeFacesReader reader;
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!first) out += '\n';
        shape_line(line, rtl_base, reader.faces(), out);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

void shape_line(std::string_view line, bool rtl_base, std::span<const ShapeFace> faces, std::string& out) {
    if (line.empty()) return;
    // UTF-16 for ICU, with the byte offset of every UTF-16 unit.
    std::u16string units;
    std::vector<std::size_t> byte_at;
    bool has_rtl = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t at = pos;
        char32_t c = text::decode_next(line, pos);
        has_rtl = has_rtl || is_rtl_char(c);
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            byte_at.push_back(at);
            byte_at.push_back(at);
        } else {
            units.push_back(static_cast<char16_t>(c));
            byte_at.push_back(at);
        }
    }
    byte_at.push_back(line.size());

    UErrorCode err = U_ZERO_ERROR;
    BidiPtr para(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err));
    BidiPtr run_line(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err));
    UBiDiLevel level = (rtl_base && has_rtl) ? UBIDI_RTL : UBIDI_DEFAULT_LTR;
    if (U_SUCCESS(err)) {
        ubidi_setPara(para.get(), units.data(), static_cast<int32_t>(units.size()), level, nullptr, &err);
    }
    if (U_FAILURE(err)) {
        out += strip_bidi_controls(line);  // cannot happen for valid input; keep the text
        return;
    }
    // Every paragraph of the line in turn: a separator inside the line ("\r",
    // U+2029, …) must not make the text after it vanish.
    int32_t paragraphs = ubidi_countParagraphs(para.get());
    for (int32_t p = 0; p < paragraphs; ++p) {
        int32_t start = 0, limit = 0;
        err = U_ZERO_ERROR;
        ubidi_getParagraphByIndex(para.get(), p, &start, &limit, nullptr, &err);
        if (U_FAILURE(err)) break;
        int32_t content_end = limit;
        if (content_end > start && u_charDirection(units[content_end - 1]) == U_BLOCK_SEPARATOR) --content_end;
        if (content_end > start) {
            ubidi_setLine(para.get(), start, content_end, run_line.get(), &err);
            int32_t runs = U_SUCCESS(err) ? ubidi_countRuns(run_line.get(), &err) : 0;
            for (int32_t r = 0; U_SUCCESS(err) && r < runs; ++r) {
                int32_t run_start = 0, run_length = 0;
                UBiDiDirection dir = ubidi_getVisualRun(run_line.get(), r, &run_start, &run_length);
                std::size_t b0 = byte_at[start + run_start], b1 = byte_at[start + run_start + run_length];
                shape_run(line.substr(b0, b1 - b0), dir == UBIDI_RTL, faces, out);
            }
        }
        // The separator itself stays where it was, between the paragraphs.
        out.append(line.substr(byte_at[content_end], byte_at[limit] - byte_at[content_end]));
    }
}

}  // namespace bw
