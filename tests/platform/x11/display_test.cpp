// What the desktop says about double-clicks, read from a display of the
// test's own: the settings manager's property and the server's resources are
// what every client on a display sees.
#include "platform/x11/display.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/xsettings_property.h"
#include "support/private_display.h"
// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bw {
namespace {

// What a client opening the display is told.
std::optional<double> told_at_start() {
    if (!glfwInit()) return -1.0;
    const std::optional<double> seconds = desktop_double_click_seconds();
    glfwTerminate();
    return seconds;
}

TEST(DesktopDoubleClickTime, TheSettingsManagerFirstThenTheResourceElseNothing) {
    test::PrivateDisplay server;
    ASSERT_EQ(server.start(), "");
    setenv("DISPLAY", server.name.c_str(), 1);
    Display* display = XOpenDisplay(server.name.c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);

    // A display that says nothing.
    EXPECT_EQ(told_at_start(), std::nullopt);

    // The resource as xrdb loads it.
    const auto load_resources = [&](const std::string& text) {
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        XSync(display, False);
    };
    load_resources("Xft.dpi:\t96\n*multiClickTime:\t650\n");
    EXPECT_EQ(told_at_start(), 0.65);
    load_resources("*multiClickTime:\tslow\n");
    EXPECT_EQ(told_at_start(), std::nullopt) << "not a number";
    load_resources("*multiClickTime:\t650\n");

    // A settings manager: it owns the screen's selection, its window holds
    // the settings.
    const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const auto publish = [&](std::int32_t ms) {
        test::Property p(false);
        p.string("Net/ThemeName", "Adwaita").integer("Net/DoubleClickTime", ms);
        XChangeProperty(display, manager, settings, settings, 8, PropModeReplace, p.bytes.data(), int(p.bytes.size()));
        XSetSelectionOwner(display, XInternAtom(display, "_XSETTINGS_S0", False), manager, CurrentTime);
        XSync(display, False);
    };
    publish(420);
    EXPECT_EQ(told_at_start(), 0.42) << "the manager's setting goes before the resource";
    publish(10);
    EXPECT_EQ(told_at_start(), 0.65) << "a time no hand makes counts as none";

    // The manager gone (its window with it): the resource again.
    XDestroyWindow(display, manager);
    XSync(display, False);
    EXPECT_EQ(told_at_start(), 0.65);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace bw
