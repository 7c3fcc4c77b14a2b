// Random text as a project's map.json. Whatever it holds, the reader gives a
// map; the map writes out as JSON that reads back to a map writing the same
// text again (the first writing may change an older layout or a feature
// card's key), and every card it keeps is one the file could hold: a
// feature card only with its feature.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json.h"
#include "space/tasks/mapfile.h"

namespace {

void check_cards(const tasks::BoardState& map) {
    for (const tasks::BoardCard& card : map.cards) {
        if (card.card != tasks::CardType::Feature) continue;
        if (!card.number || card.key != "f:" + std::to_string(*card.number)) std::abort();
        if (std::none_of(map.features.begin(), map.features.end(),
                         [&](const tasks::BoardFeature& feature) { return feature.id == *card.number; }))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tasks::BoardState map = tasks::read_code_map(text);
    check_cards(map);
    const std::string first = tasks::code_map_text(map);
    if (!core::json_parse(first)) std::abort();
    const tasks::BoardState reread = tasks::read_code_map(first);
    if (reread.relayout) std::abort();
    check_cards(reread);
    if (tasks::code_map_text(reread) != first) std::abort();
    return 0;
}
