// What README.md says about the double-click time, held against the window
// on an X server of the test's own: the desktop's XSETTINGS manager first,
// then the X resource multiClickTime, else 500 ms.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/runner.h"
#include "imgui.h"
#include "platform/xsettings_property.h"
#include "support/env_var.h"
#include "support/private_display.h"
#include "support/temp_dir.h"
// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bw {
namespace {

std::string readme_flowing() {
    std::string text = test::read_file(std::filesystem::path(BW_SOURCE_DIR) / "README.md"), out;
    for (char c : text) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// The double-click time a window opened now goes by, in seconds.
std::optional<float> window_double_click_time() {
    std::optional<float> seen;
    RunnerCallbacks cb;
    cb.frame = [&] {
        seen = ImGui::GetIO().MouseDoubleClickTime;
        request_close();
    };
    if (!run_window(WindowOptions{}, std::move(cb))) return std::nullopt;
    return seen;
}

TEST(ReadmeClaims, TheDoubleClickTimeIsTheDesktopsElseHalfASecond) {
    EXPECT_NE(readme_flowing().find("is two clicks within the time your desktop sets: the XSETTINGS manager's "
                                    "`Net/DoubleClickTime` (GNOME, Xfce, MATE and Cinnamon run one), else the X "
                                    "resource `multiClickTime` (for example `*multiClickTime: 400` loaded with "
                                    "`xrdb`), else 500 ms."),
              std::string::npos);

    test::PrivateDisplay server;
    ASSERT_EQ(server.start(), "");
    test::EnvVar display_name("DISPLAY", server.name);
    test::EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
    Display* display = XOpenDisplay(server.name.c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);

    struct Case {
        const char* name;
        const char* resources;                  // as xrdb loads them
        std::optional<std::int32_t> manager_ms;  // a settings manager runs and says this
        float seconds;
    };
    const Case cases[] = {
        {"the desktop says nothing", "", std::nullopt, 0.5f},
        {"the resource", "*multiClickTime:\t400\n", std::nullopt, 0.4f},
        {"the settings manager before the resource", "*multiClickTime:\t400\n", 300, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string resources = c.resources;
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        if (c.manager_ms) {
            test::Property p(false);
            p.integer("Net/DoubleClickTime", *c.manager_ms);
            XChangeProperty(display, manager, settings, settings, 8, PropModeReplace, p.bytes.data(),
                            int(p.bytes.size()));
            XSetSelectionOwner(display, selection, manager, CurrentTime);
        } else {
            XSetSelectionOwner(display, selection, None, CurrentTime);
        }
        XSync(display, False);
        EXPECT_EQ(window_double_click_time(), std::optional(c.seconds));
    }
    XCloseDisplay(display);
}

}  // namespace
}  // namespace bw
