#pragma once
// Notes built by hand for the search tests: only the fields the search reads.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "storage/note.h"

namespace bw::testing {

struct NoteFields {
    std::string title;
    std::string rel_path;
    std::string body;
    std::vector<std::string> tags = {};
    bool pinned = false;
    std::optional<int> modified_days_ago = 1;  // nullopt: no modification time
};

inline Note make_note(const NoteFields& fields) {
    Note n;
    n.title = fields.title;
    n.rel_path = fields.rel_path;
    n.path = "/ws/" + fields.rel_path;
    n.body = fields.body;
    n.front_matter.tags = fields.tags;
    n.front_matter.pinned = fields.pinned;
    n.body_lower = text::to_lower(n.body);
    n.title_lower = text::to_lower(n.title);
    n.rel_path_lower = text::to_lower(n.rel_path);
    if (fields.modified_days_ago) {
        // A fixed instant, so the tests never depend on the clock.
        NoteTime base{std::chrono::seconds(1'800'000'000)};
        n.modified = base - std::chrono::hours(24 * *fields.modified_days_ago);
    }
    n.size = n.body.size();
    return n;
}

inline std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace bw::testing
