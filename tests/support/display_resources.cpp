/*
 * Writes the text as the RESOURCE_MANAGER property of the root window, over a connection opened
 * just for this call.
 */
#include "support/display_resources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bw::test {

std::string load_display_resources(const std::string& name, const std::string& text) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return "cannot open display " + name;
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // Waits until the server has handled the change, so a client started after the return sees it.
    XSync(display, False);
    XCloseDisplay(display);
    return {};
}

}  // namespace bw::test
