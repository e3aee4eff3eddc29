#pragma once
// The search box's query language: one line of text becomes a list of terms
// (words, quoted phrases, "-" exclusions and the tag:/path:/file:/title:
// filters), case-folded so matching is a plain substring test.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Where a term is looked for.
enum class TermKind : uint8_t {
    Any,    // body, title, relative path or any tag
    Title,  // "title:"
    Path,   // "path:" or "file:"
    Tag,    // "tag:"
};

struct SearchTerm {
    std::string text;  // never empty; full Unicode lower case
    bool negated = false;
    TermKind kind = TermKind::Any;

    bool operator==(const SearchTerm&) const = default;
};

struct ParsedQuery {
    std::vector<SearchTerm> terms;
    // The text of every positive Any/Title term, in query order, repeats kept:
    // what the result list marks.
    std::vector<std::string> highlight_terms;
};

// True when the query is empty or only Unicode white space: then there is no
// search at all (as opposed to a search that finds nothing).
bool is_blank_query(std::string_view query);

// Never fails. A blank query, or one with nothing usable in it ("tag:",
// "\"\""), gives no terms.
ParsedQuery parse_query(std::string_view query);

}  // namespace bw
