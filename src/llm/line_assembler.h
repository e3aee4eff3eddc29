#pragma once
// Splits a byte stream that arrives in arbitrary pieces into lines: a line
// ends at a line feed, and the line feed and a carriage return before it are
// removed. A piece may end inside a line or inside a UTF-8 sequence; the rest
// waits for the next piece. Complete lines come out as valid UTF-8 (invalid
// bytes replaced with U+FFFD), so nothing downstream can choke on them.
//
//   bw::LineAssembler lines;
//   lines.feed(chunk, [&](std::string line) { handle(line); return true; });
//   if (auto last = lines.finish()) handle(*last);   // a last line without LF
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/unicode.h"

namespace bw {

class LineAssembler {
public:
    LineAssembler() = default;
    // Lines longer than `max_line` bytes are not assembled: feed stops and
    // too_long() tells why, so one endless line cannot take all memory.
    explicit LineAssembler(std::size_t max_line) : max_line_(max_line) {}

    bool too_long() const { return too_long_; }

    // Calls on_line(std::string) for every line completed by `bytes`; stops
    // early (returning false) when on_line returns false.
    template <class OnLine>
    bool feed(std::string_view bytes, OnLine&& on_line) {
        if (too_long_) return false;
        while (!bytes.empty()) {
            std::size_t lf = bytes.find('\n');
            std::size_t piece = lf == std::string_view::npos ? bytes.size() : lf;
            if (piece > max_line_ - pending_.size()) {
                too_long_ = true;
                pending_.clear();
                pending_.shrink_to_fit();
                return false;
            }
            if (lf == std::string_view::npos) {
                pending_.append(bytes);
                return true;
            }
            pending_.append(bytes.substr(0, lf));
            bytes.remove_prefix(lf + 1);
            if (!on_line(take_line())) return false;
        }
        return true;
    }

    // The unfinished last line, if any bytes are left.
    std::optional<std::string> finish() {
        if (pending_.empty() || too_long_) return std::nullopt;
        return take_line();
    }

private:
    std::string take_line() {
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        std::string line = text::is_valid_utf8(pending_) ? std::move(pending_) : text::decode_utf8_lossy(pending_);
        pending_.clear();
        return line;
    }

    std::string pending_;
    std::size_t max_line_ = static_cast<std::size_t>(-1);
    bool too_long_ = false;
};

}  // namespace bw
