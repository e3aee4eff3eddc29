#include "ui/dialogs/later_dialogs.h"

#include "imgui.h"

namespace bw {

// PLACEHOLDER: replaced by the real bodies of these dialogs.
void later_dialog_body(float width) { ImGui::Dummy({width, 0.0f}); }

}  // namespace bw
