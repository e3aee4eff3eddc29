// Shows translators what to write. Not a test.
//
//   dump_catalog_keys [--source DIR]
//       prints every English text of the code with its Japanese text(s):
//       {"Save": ["保存", "保存する"], …}; two Japanese texts mean one
//       translation must fit both uses.
//   dump_catalog_keys [--source DIR] data/i18n/fr.json
//       prints what that catalog lacks, leaves empty and has in excess:
//       {"missing": {english: [japanese…]}, "empty": {…}, "extra": [english…]}
//
// DIR defaults to the sources this tool was built from.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "text_pair_scanner.h"

namespace {

// English text → its distinct Japanese texts, in source order (files sorted).
std::map<std::string, std::vector<std::string>> code_texts(const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::string>> texts;
    for (auto& pair : bw::test::scan_text_pairs_under(root)) {
        auto& ja = texts[pair.en];
        if (std::find(ja.begin(), ja.end(), pair.ja) == ja.end()) ja.push_back(std::move(pair.ja));
    }
    return texts;
}

int usage() {
    std::cerr << "usage: dump_catalog_keys [--source DIR] [CATALOG.json]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path source = std::filesystem::path(BW_SOURCE_DIR) / "src";
    std::filesystem::path catalog_path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (!arg.starts_with("-") && catalog_path.empty())
            catalog_path = arg;
        else
            return usage();
    }
    if (!std::filesystem::is_directory(source)) {
        std::cerr << "dump_catalog_keys: no source folder " << source << "\n";
        return 1;
    }
    const auto texts = code_texts(source);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (catalog_path.empty()) {
        for (const auto& [en, ja] : texts) out[en] = ja;
        std::cout << out.dump(1) << "\n";
        return 0;
    }
    if (!std::filesystem::is_regular_file(catalog_path)) {
        std::cerr << "dump_catalog_keys: no catalog " << catalog_path << "\n";
        return 1;
    }
    std::string text = bw::test::read_file(catalog_path);
    auto catalog = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (catalog.is_discarded() || !catalog.is_object() || text.find('\0') != std::string::npos) {
        std::cerr << "dump_catalog_keys: " << catalog_path << " is not a JSON object\n";
        return 1;
    }
    auto missing = nlohmann::ordered_json::object(), empty = nlohmann::ordered_json::object();
    auto extra = nlohmann::ordered_json::array();
    for (const auto& [en, ja] : texts) {
        auto it = catalog.find(en);
        if (it == catalog.end())
            missing[en] = ja;
        else if (it->is_string() && it->get_ref<const std::string&>().empty())
            empty[en] = ja;
    }
    for (auto it = catalog.begin(); it != catalog.end(); ++it)
        if (!texts.count(it.key())) extra.push_back(it.key());
    out["missing"] = missing;
    out["empty"] = empty;
    out["extra"] = extra;
    std::cout << out.dump(1) << "\n";
    return 0;
}
