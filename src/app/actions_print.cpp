// Print, printer and export actions. Not carried out yet: printing and
// export (src/print) wire in the print page, the printer-settings job and
// the export dialog's preparation here.
#include "app/dispatch_groups.h"

namespace bw::dispatch {

// TODO(print): print_open_note.
void apply(App&, act::Print&) {}
// TODO(print): request_printer_settings.
void apply(App&, act::PrinterAction&) {}
// TODO(print): prepare_export_dialog.
void apply(App&, act::OpenExport&) {}

}  // namespace bw::dispatch
