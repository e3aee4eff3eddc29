#include "ui/dialogs/later_dialogs.h"

#include "ui/dialogs/dialog_parts.h"

namespace bw {

// PLACEHOLDER: replaced by the real bodies of these dialogs.
void later_dialog_body(float width) { fix_content_width(width); }

}  // namespace bw
