#include "i18n/catalog.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "i18n/languages.h"

namespace bw {

namespace {

std::atomic<std::size_t> g_parse_count{0};

struct Slot {
    std::once_flag once;
    CatalogMap map;
};

// Created together on first use; never freed, so references stay valid.
std::array<Slot, LANGUAGE_COUNT>& catalog_slots() {
    static auto* slots = new std::array<Slot, LANGUAGE_COUNT>();
    return *slots;
}

}  // namespace

CatalogMap parse_catalog(std::string_view text) {
    g_parse_count.fetch_add(1, std::memory_order_relaxed);
    CatalogMap map;
    // The JSON reader takes a NUL byte for the end of the input, so anything
    // after one would pass unread; no valid JSON text holds a raw NUL.
    if (text.find('\0') != std::string_view::npos) return {};
    auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) return {};
        map.insert_or_assign(it.key(), it.value().get_ref<const std::string&>());
    }
    return map;
}

const CatalogMap& catalog_map(std::uint8_t row) {
    if (row >= LANGUAGE_COUNT) broken_invariant("catalog row out of range");
    Slot& slot = catalog_slots()[row];
    std::call_once(slot.once, [&] { slot.map = parse_catalog(catalog_text(row)); });
    return slot.map;
}

std::size_t catalog_parse_count() { return g_parse_count.load(std::memory_order_relaxed); }

}  // namespace bw
