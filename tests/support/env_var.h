#pragma once
// An environment variable set or unset for the life of one object, then put
// back as it was, also when a failed assertion leaves the test early.
//
//   bw::test::EnvVar path{"PATH", "/tmp/fakes"};   // std::nullopt unsets it
//   path.set(std::nullopt);                         // change it again
#include <cstdlib>
#include <optional>
#include <string>

namespace bw::test {

class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        set(value);
    }
    ~EnvVar() { set(old_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value) setenv(name_, value->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace bw::test
