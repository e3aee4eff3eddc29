#pragma once
// An XSETTINGS property as a settings manager writes it, built setting by
// setting in either byte order.
//
//   test::Property p(false);
//   p.string("Net/ThemeName", "Adwaita").integer("Net/DoubleClickTime", 400);
//   …p.bytes…
#include <cstdint>
#include <string>
#include <vector>

namespace bw::test {

// A settings property as a manager writes it, in either byte order.
struct Property {
    bool msb_first = false;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;

    explicit Property(bool msb) : msb_first(msb) {
        bytes = {std::uint8_t(msb ? 1 : 0), 0, 0, 0};
        u32(7);  // serial
        u32(0);  // number of settings, set by each add
    }
    void u16(std::uint32_t v) {
        if (msb_first) bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    void u32(std::uint32_t v, std::size_t at) {
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(v >> (msb_first ? 8 * (3 - i) : 8 * i));
    }
    void u32(std::uint32_t v) {
        bytes.resize(bytes.size() + 4);
        u32(v, bytes.size() - 4);
    }
    void padded(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void head(std::uint8_t type, const std::string& name) {
        bytes.insert(bytes.end(), {type, 0});
        u16(std::uint32_t(name.size()));
        padded(name);
        u32(3);  // last-change serial
        u32(++count, 8);
    }
    Property& integer(const std::string& name, std::int32_t v) {
        head(0, name);
        u32(std::uint32_t(v));
        return *this;
    }
    Property& string(const std::string& name, const std::string& v) {
        head(1, name);
        u32(std::uint32_t(v.size()));
        padded(v);
        return *this;
    }
    Property& color(const std::string& name) {
        head(2, name);
        for (int i = 0; i < 4; ++i) u16(0x8000);
        return *this;
    }
};

}  // namespace bw::test
