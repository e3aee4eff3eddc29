#pragma once
// The rules every translation catalog must keep, checked against the code's
// English texts. Each rule names the language, the key and what is wrong, so
// a translator can go straight to the entry.
//
//   auto keys = scan_english_keys(BW_SOURCE_DIR "/src");
//   auto catalog = read_catalog("fr", read_file("data/i18n/fr.json"), keys);
//   for (const auto& c : check_catalog(catalog)) ADD_FAILURE() << describe(c);
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/languages.h"

namespace bw::test {

enum class CatalogRule {
    Keys,          // parses; the code's key set exactly, no key twice
    NoEmpty,       // no empty value
    Placeholders,  // the same {name} placeholders and literal braces
    WhiteSpace,    // the same leading/trailing white space and line feeds
    Symbols,       // shortcut suffix verbatim, leading symbols and emoji kept
    Markup,        // Markdown and HTML skeleton kept
    KeptNames,     // brand and technical names kept
    OwnScript,     // written in the language's own script and letters
    Direction,     // right-to-left texts show their Latin names in reading order
};

struct Complaint {
    CatalogRule rule;
    std::string code;
    std::string key;  // empty when the complaint is about the whole catalog
    std::string what;
};

// One line for a test failure: the code, the key (control characters
// escaped) and what is wrong.
std::string describe(const Complaint& complaint);

struct CatalogUnderTest {
    std::string code;
    bool known_code = false;  // a row of the language table that has a catalog
    Script script = Script::Latin;
    bool parses = false;  // a JSON object of strings
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> repeated_keys;
    const std::set<std::string>* code_keys = nullptr;
};

// `code_keys` must outlive the result.
CatalogUnderTest read_catalog(std::string_view code, std::string_view json, const std::set<std::string>& code_keys);

// Every complaint of every rule, rule by rule in the order above.
std::vector<Complaint> check_catalog(const CatalogUnderTest& catalog);

}  // namespace bw::test
