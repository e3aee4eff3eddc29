#pragma once
// The Print dialog: which note is printed, the print options kept in the
// settings (paper, orientation, text size, title-and-date header), a line
// about the installed printers, and "Print…", "Cancel" and "Printers and
// drivers…". It never prints itself: "Print…" closes it and queues Print.
//
//   bool print = false, cancel = false, printers = false;
//   print_dialog_body(note_for_line(app), pal, app.config.print, app.printers, print, cancel, printers);
//   …the dialog switch applies the three flags…
//
// The option chips write the settings record at once; print_options_grid is
// shared with the Save as HTML / PDF dialog.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "print/print_types.h"
#include "theme/palette.h"
#include "ui/dialogs/print_parts.h"

namespace bw {

// What the "Installed printers" line shows.
struct PrinterSummary {
    enum class Kind { Waiting, NoPrinters, Printer } kind = Kind::Waiting;
    std::string name;   // Printer: the default, else the first listed
    bool is_default = false;
    std::size_t others = 0;  // printers besides it ("+{others}" when > 0)
};
PrinterSummary summarize_printers(const PrinterListState& printers);

// The option rows of a two-column table (16 points between the columns,
// 10 between the rows): begin it, add rows, end it. Each row is a label in
// the first column and a row of chips in the second.
void begin_options_table(const char* id);
void options_row_label(const Palette& palette, std::string_view label);
void end_options_table();

// The rows "Paper size", "Orientation" and "Text size" in a begun table.
void print_options_grid(const Palette& palette, PrintOptions& options);

void printer_summary(Rgba text, Rgba muted, const PrinterListState& printers);

void print_dialog_body(const std::optional<NoteLine>& note, const Palette& palette, PrintOptions& options,
                       const PrinterListState& printers, bool& print_clicked, bool& cancel_clicked,
                       bool& printers_clicked);

}  // namespace bw
