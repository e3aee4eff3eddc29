/*
 * Serves the embedded tour and its title, both picked by the interface language current at the
 * call.
 */
#include "app/getting_started.h"

#include "i18n/languages.h"
#include "platform/embedded.h"

BW_DECLARE_EMBEDDED(bw_getting_started_ja);
BW_DECLARE_EMBEDDED(bw_getting_started_en);

namespace bw {

std::array<LocalizedEntry, 2> getting_started_documents() {
    return {{{"ja", embedded_text(bw_getting_started_ja, bw_getting_started_ja_end)},
             {"en", embedded_text(bw_getting_started_en, bw_getting_started_en_end)}}};
}

std::string_view getting_started_body() {
    const auto docs = getting_started_documents();
    return pick_localized(docs);
}

std::string_view getting_started_title() {
    // write_getting_started finds the new note by searching titles for "BrindleWick", so both
    // versions must contain that word.
    return lookup_translation(ui_language_row(), "BrindleWick の使い方", "Getting started with BrindleWick");
}

}  // namespace bw
