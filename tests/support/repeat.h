#pragma once
// A hostile input of a given size made of one piece over and over, for the
// parsers' pathological-input tables.
//
//   std::string deep = bw::test::repeat("[", 100'000);   // at least 100,000 bytes
#include <string>
#include <string_view>

namespace bw::test {

inline std::string repeat(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

}  // namespace bw::test
