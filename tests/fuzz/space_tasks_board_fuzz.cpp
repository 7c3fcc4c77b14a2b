// Random bytes as what the project map and the issues read from outside:
// the first byte picks a map.json card or feature, gh's answer, a time
// text, or a scan that the board is laid out from. Whatever comes, the
// readers answer without crashing, and a laid-out board holds one card per
// file and per lane, every file once, and tree links only between them.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "space/tasks/board.h"
#include "space/tasks/issues.h"

namespace {

void check_map_element(std::string_view text) {
    auto value = core::json_parse(text);
    if (!value) return;
    auto feature = tasks::feature_from_json(*value);
    std::vector<tasks::BoardFeature> features;
    if (feature) features.push_back(*feature);
    for (bool old : {false, true})
        if (auto card = tasks::card_from_json(*value, features, old)) {
            if (card->card == tasks::CardType::Feature && !card->number) std::abort();
            if (card->card != tasks::CardType::Feature && (old || card->kind >= tasks::kKindCount)) std::abort();
        }
}

void check_gh_answer(std::string_view text) {
    const tasks::IssuesState state = tasks::issues_from_gh(0, text, {});
    if (!std::holds_alternative<tasks::IssuesRead>(state) && !std::holds_alternative<tasks::IssuesFailed>(state))
        std::abort();
    const tasks::IssuesState failed = tasks::issues_from_gh(1, {}, text);
    if (std::holds_alternative<tasks::IssuesRead>(failed)) std::abort();
}

void check_board(std::string_view bytes) {
    tasks::CodeMapScan scan;
    if (bytes.empty()) return;
    const std::size_t files = std::min<std::size_t>(static_cast<unsigned char>(bytes[0]) % 48 + 1, bytes.size());
    for (std::size_t i = 0; i < files; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        tasks::CodeFile file;
        file.path = "f" + std::to_string(i);
        file.title = std::string(1, static_cast<char>('a' + b % 7));
        file.side = static_cast<std::uint8_t>(b % 3);
        file.kind = static_cast<std::uint8_t>((b / 3) % 4);
        scan.files.push_back(file);
    }
    for (std::size_t i = files; i + 1 < bytes.size(); i += 2)
        scan.edges.emplace_back(static_cast<unsigned char>(bytes[i]) % files,
                                static_cast<unsigned char>(bytes[i + 1]) % files);
    tasks::BoardState board;
    tasks::build_board(board, scan, 1);
    std::set<std::string> keys;
    std::size_t code = 0;
    for (const tasks::BoardCard& card : board.cards) {
        if (!keys.insert(card.key).second) std::abort();
        if (card.card == tasks::CardType::Code) ++code;
        if (card.card == tasks::CardType::Code && card.y < tasks::kRowHeight) std::abort();
    }
    if (code != files) std::abort();
    if (board.tree.size() >= files) std::abort();
    for (const tasks::MapLink& link : board.tree)
        if (!keys.contains(link.from) || !keys.contains(link.to)) std::abort();
    if (board.imports.size() != scan.edges.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: check_map_element(text); break;
        case 1: check_gh_answer(text); break;
        case 2: (void)tasks::parse_iso_time(text); break;
        default: check_board(text); break;
    }
    return 0;
}
