/*
 * Serialises the base direction and the styled runs into a byte key, looks it up in a per-thread
 * map and, on a miss, has prepare_paragraph shape the runs through shape_one_direction. Any change
 * in the face count empties the map before the lookup.
 */
#include "shape/display_paragraph.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "fonts/script_fonts.h"
#include "shape/shaping.h"

namespace bw {

namespace {

// Whatever affects the prepared paragraph must be added here, or runs differing only in that field
// would share one result.
void append_key(std::string& key, const FlowRun& run) {
    const auto add = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(run.style.font);
    add(run.style.size);
    add(run.style.color);
    add(run.style.background);
    // One bit per switch: bold with strike gives 1 | 4 = 5.
    const std::uint8_t flags = static_cast<std::uint8_t>(run.style.bold | run.style.italic << 1 | run.style.strike << 2 |
                                                         run.style.underline << 3 | run.keep_together << 4);
    add(flags);
    add(run.style.link);
    // The length marks where the text ends, so bytes of one run cannot pass for the next run's
    // fields.
    const auto size = static_cast<std::uint32_t>(run.text.size());
    add(size);
    key += run.text;
}

}  // namespace

const FlowParagraph& display_paragraph(std::span<const FlowRun> runs, flow::BaseDirection base) {
    thread_local std::unordered_map<std::string, FlowParagraph> kept;
    // Text is shaped differently with every face registered (the script
    // fonts load one by one, possibly while frames are drawn): what was kept
    // with fewer faces is dropped then.
    thread_local std::size_t kept_with_faces = 0;
    if (const std::size_t faces = shape_face_count(); faces != kept_with_faces) {
        kept.clear();
        kept_with_faces = faces;
    }
    std::string key(1, static_cast<char>(base));
    for (const FlowRun& run : runs) append_key(key, run);
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    // Emptying the map destroys paragraphs returned earlier, hence the reference's short life.
    if (kept.size() >= 2048) kept.clear();
    return kept.emplace(std::move(key), prepare_paragraph(runs, base, [](std::string_view logical, bool rtl, FlowClusters& clusters) {
                                   return shape_one_direction(logical, rtl, &clusters);
                               })).first->second;
}

flow::BaseDirection interface_base(std::string_view text, bool rtl_interface) {
    if (rtl_interface && has_rtl_glyphs(text)) return flow::BaseDirection::RightToLeft;
    return flow::BaseDirection::Auto;
}

}  // namespace bw
