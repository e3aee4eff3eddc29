#pragma once
// The open note's text as the rest of the program reads it. While the user
// types, the editor widget holds the live text and this only follows it: a
// keystroke copies nothing, and the whole text is joined into one string only
// when something reads it (a save, a parse, a command). Anything written here
// from outside the editor is kept as its own string until the editor takes it
// back (raise App::editor_generation so the widget reloads).
//
//   app.editor_text = note.body;                 // owned copy
//   app.editor_text.follow({.text = [&] -> const std::string& { return live(); },
//                           .bytes = [&] { return live_size(); }});
//   save(app.editor_text.str());                  // joined only now
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace bw {

// Where the live text is read from; both must stay callable while followed.
struct LiveTextSource {
    std::function<const std::string&()> text;  // the whole text, joined
    std::function<std::size_t()> bytes;        // its size, without joining
};

class EditorText {
public:
    EditorText() = default;
    EditorText(std::string text) : own_(std::move(text)) {}
    EditorText& operator=(std::string text);
    EditorText& operator=(std::string_view text) { return *this = std::string(text); }
    EditorText& operator=(const char* text) { return *this = std::string(text); }
    EditorText& operator+=(std::string_view more);

    // Reads from `source` from now on, dropping the text held here.
    void follow(LiveTextSource source);
    bool following() const { return static_cast<bool>(source_.text); }

    const std::string& str() const { return following() ? source_.text() : own_; }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    std::size_t size() const { return following() ? source_.bytes() : own_.size(); }
    bool empty() const { return size() == 0; }
    void clear() { *this = std::string(); }
    std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
    bool starts_with(std::string_view s) const { return std::string_view(str()).starts_with(s); }
    bool ends_with(std::string_view s) const { return std::string_view(str()).ends_with(s); }

    friend bool operator==(const EditorText& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const EditorText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const EditorText& a, const char* b) { return std::string_view(a.str()) == b; }
    friend std::string operator+(const EditorText& a, std::string_view b) { return a.str() + std::string(b); }
    friend std::ostream& operator<<(std::ostream& out, const EditorText& t);

private:
    std::string own_;
    LiveTextSource source_;
};

}  // namespace bw
