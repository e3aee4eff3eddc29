#pragma once
// The bottom bar: on the left the number of notes and, with a note open, the
// counts of its text and whether it is saved; on the right Help, About and
// the workspace folder (which opens it in the file manager).
//
//   status_bar(app);   // by App::update inside the bottom panel
#include "app/app.h"

namespace bw {

void status_bar(App& app);

}  // namespace bw
