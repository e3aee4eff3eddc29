#pragma once
// The program's own documents, compiled in from data/help and data/about.
//
//   std::string_view help = help_document();          // Japanese or English
//   std::string_view text = about_document(tab);      // 0 licence, 1 notices
#include <cstdint>
#include <string_view>

namespace bw {

// The user guide (Markdown) in the interface language: Japanese for a
// Japanese interface, English for every other.
std::string_view help_document();
// The licence agreement (plain text), chosen the same way.
std::string_view licence_agreement();
// The libraries and fonts the program is built from, with their licences.
std::string_view notices_document();
// The About window's text for a tab: 1 the notices, anything else the licence.
std::string_view about_document(std::uint8_t tab);

}  // namespace bw
