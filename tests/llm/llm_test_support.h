#pragma once
// Shared pieces of the assistant tests: collecting what a back end sends, an
// AiEvent printer for failure messages, and a machine view without the real
// environment.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "i18n/languages.h"
#include "llm/ai_types.h"
#include "llm/provider.h"

namespace bw {

inline void PrintTo(const AiEvent& e, std::ostream* os) {
    static const char* names[] = {"TextDelta", "Text", "ThinkingDelta", "Usage", "Done", "Error", "Incomplete"};
    *os << names[static_cast<int>(e.kind)] << "(";
    if (e.kind == AiEvent::Kind::Usage)
        *os << e.input_tokens << ", " << e.output_tokens;
    else
        *os << '"' << e.text << '"';
    *os << ")";
}

namespace test {

// Sets the interface language for one test.
struct InterfaceLanguage {
    explicit InterfaceLanguage(std::uint8_t row) { UI_LANGUAGE.store(row); }
    ~InterfaceLanguage() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

// One recorded reply of a streaming client and the events it must give.
struct StreamCase {
    const char* name;
    std::string body;
    std::vector<AiEvent> events;
};

// Runs `body` with a fresh sink and returns every event it sent, in order.
template <class Body>
std::vector<AiEvent> collect_events(Body&& body) {
    auto [tx, rx] = make_channel<AiEvent>();
    {
        EventSink sink{std::move(tx), {}};
        body(sink);
    }
    std::vector<AiEvent> events;
    for (;;) {
        auto got = rx.try_recv();
        if (got.status != RecvStatus::Value) break;
        events.push_back(std::move(*got.value));
    }
    return events;
}

// A machine with only the given environment variables, home folder and
// fixed program folders.
inline SystemView fake_system(std::map<std::string, std::string> env, std::optional<std::filesystem::path> home = {},
                              std::vector<std::filesystem::path> fixed = {}) {
    SystemView sys;
    sys.env = [env = std::move(env)](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    sys.home = std::move(home);
    sys.fixed_dirs = std::move(fixed);
    return sys;
}

}  // namespace test
}  // namespace bw
