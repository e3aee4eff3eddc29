/*
 * Hands out views of text compiled into the program; the guide and the licence are picked by
 * interface language through pick_localized, while the notices have one version for every
 * language.
 */
#include "ui/dialogs/documents.h"

#include "i18n/lookup.h"
#include "platform/embedded.h"

// The functions below pass each name with its _end partner to embedded_text, as the two bounds of
// the text.
BW_DECLARE_EMBEDDED(bw_help_en);
BW_DECLARE_EMBEDDED(bw_help_ja);
BW_DECLARE_EMBEDDED(bw_license_en);
BW_DECLARE_EMBEDDED(bw_license_ja);
BW_DECLARE_EMBEDDED(bw_notices);

namespace bw {

std::string_view help_document() {
    return pick_localized({{"ja", embedded_text(bw_help_ja, bw_help_ja_end)},
                           {"en", embedded_text(bw_help_en, bw_help_en_end)}});
}

std::string_view licence_agreement() {
    return pick_localized({{"ja", embedded_text(bw_license_ja, bw_license_ja_end)},
                           {"en", embedded_text(bw_license_en, bw_license_en_end)}});
}

std::string_view notices_document() { return embedded_text(bw_notices, bw_notices_end); }

std::string_view about_document(std::uint8_t tab) { return tab == 1 ? notices_document() : licence_agreement(); }

}  // namespace bw
