/*
 * Holds a note's text either as an owned string or through a followed live source; setting one
 * drops the other.
 */
#include "app/editor_text.h"

#include <ostream>

namespace bw {

EditorText& EditorText::operator=(std::string text) {
    source_ = {};
    own_ = std::move(text);
    return *this;
}

EditorText& EditorText::operator+=(std::string_view more) {
    if (following()) {
        // Joined before source_ is cleared, because str() reads through it.
        std::string joined = str();
        source_ = {};
        own_ = std::move(joined);
    }
    own_.append(more);
    return *this;
}

void EditorText::follow(LiveTextSource source) {
    source_ = std::move(source);
    own_.clear();
    own_.shrink_to_fit();
}

std::ostream& operator<<(std::ostream& out, const EditorText& t) { return out << t.str(); }

}  // namespace bw
