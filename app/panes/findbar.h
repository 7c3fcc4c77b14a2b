#pragma once
// The find bar: a search over one pane's scroll-back and screen. It holds
// the query, the matches and the current one, which is shown as the pane's
// selection and scrolled into view.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "plat/events.h"
#include "term/selection.h"

namespace app {

struct Pane;

struct FindBar {
    std::uint64_t pane = 0;  // the pane searched, by id
    std::string query;
    std::size_t caret = 0;  // byte offset in the query, on a character boundary
    std::vector<term::TextMatch> matches;
    std::size_t current = 0;  // < matches.size() when there are matches
};

enum class FindKey {
    Close,    // Escape: the bar goes
    Step,     // the current match moved
    Edited,   // the query changed: search again
    Unmoved,  // a key that changed nothing
};

// Escape closes; Enter and Up step to the previous match, Shift+Enter and
// Down to the next (wrapping); other keys edit the query.
FindKey find_bar_key(FindBar& bar, const std::variant<plat::KeyCode, std::string>& key, bool shift);

// Searches the pane again for the query.
void search_pane(FindBar& bar, const Pane& pane);

// Makes the current match the pane's selection (none: no selection) and,
// when its row is not on screen, scrolls so that it sits half a screen
// below the top.
void show_current_match(const FindBar& bar, Pane& pane);

// "3 of 7", "No matches" for a query that matches nothing, "" for none.
std::string find_count_label(const FindBar& bar);

}  // namespace app
