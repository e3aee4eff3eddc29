#pragma once
// The X resources every client of a display reads (what `xrdb -load` sets),
// for tests that run on a display of their own.
//
//   PrivateDisplay server; server.start();
//   ASSERT_EQ(load_display_resources(server.name, "*multiClickTime:\t1000\n"), "");
#include <string>

namespace bw::test {

// Replaces the resources of display `name` with `text`; what went wrong,
// empty when nothing did.
std::string load_display_resources(const std::string& name, const std::string& text);

}  // namespace bw::test
