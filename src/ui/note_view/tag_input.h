#pragma once
// What the "Add tag" field adds when Enter is pressed. Pure, no GUI.
//
//   if (auto tags = tags_after_adding(note.front_matter.tags, field)) queue SetTags{*tags};
//   if (!tag_has_refused_char(field)) field.clear();   // a refused text stays to be mended
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Whether the typed text holds a character a tag cannot keep: the note
// file's tag line splits at every comma, quoted or not, so a tag holding one
// would come back as two. The field refuses it and says why.
bool tag_has_refused_char(std::string_view typed);

// The typed text trimmed, its leading "#" signs removed and trimmed again
// (the store keeps tags trimmed); empty when nothing is left.
std::string normalized_tag(std::string_view typed);

// The tag list with the typed tag appended, or nothing when the field holds
// no tag, the note already has exactly that tag (case matters) or the text
// holds a refused character.
std::optional<std::vector<std::string>> tags_after_adding(const std::vector<std::string>& tags,
                                                          std::string_view typed);

// The tag list without the element at `index`.
std::vector<std::string> tags_after_removing(const std::vector<std::string>& tags, std::size_t index);

}  // namespace bw
