#pragma once
// Compiled into every user of Dear ImGui (IMGUI_USER_CONFIG).
//
// ImGui's own checks catch misuse such as an unbalanced Begin/End. They stay
// quiet in the product, where a broken frame is better than a lost note, and
// abort in tests, which switch them on with bw_set_imgui_asserts_fatal(true).
void bw_imgui_assert_failed(const char* expression, const char* file, int line);
#define IM_ASSERT(_EXPR) ((_EXPR) ? (void)0 : bw_imgui_assert_failed(#_EXPR, __FILE__, __LINE__))

void bw_set_imgui_asserts_fatal(bool fatal);
