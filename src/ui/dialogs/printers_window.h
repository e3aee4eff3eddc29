#pragma once
// The printers and drivers window: the printers the system knows (with
// Reload), and one link row per system screen where printers and drivers
// are added. A row's click queues PrinterAction; a failure to open the
// screen comes back later as a status message.
//
//   list_printers_when_needed(app);      // before the print dialog or this window is drawn
//   offer_printer_tools(app);            // once, before this window is drawn
//   bool close = false;
//   printers_window_body(app, pal, *app.printers.tools, close);
//
// On this desktop the rows are the installed Linux printer tools and the
// CUPS web page; the macOS row and its note about drivers are not shown.
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "print/print_types.h"
#include "theme/palette.h"

namespace bw {

// The row's icon and its label (through tr / tr_fmt).
std::string_view printer_tool_icon(PrinterSettingsTarget target);
std::string printer_tool_label(PrinterSettingsTarget target);

// Starts the listing when there is no result and none runs.
void list_printers_when_needed(App& app);
// Sets the window's link rows once per run: the screens installed here.
void offer_printer_tools(App& app);

void printers_window_body(App& app, const Palette& palette, const std::vector<PrinterSettingsTarget>& tools,
                          bool& close_clicked);

}  // namespace bw
