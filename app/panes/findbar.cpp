/*
 * Turns keys into edits of the find bar's query or moves through its matches, and shows the
 * current match in the pane. find_bar_key changes only the bar and tells the caller what follows:
 * after Edited the matches are out of date until search_pane runs, and after Step
 * show_current_match has a new match to select. The caret is a byte offset kept on UTF-8 character
 * boundaries, so the two boundary helpers carry each move and deletion.
 */
#include "app/panes/findbar.h"

#include <algorithm>

#include "app/panes/pane.h"
#include "core/utf8.h"

namespace app {

namespace {

// Byte offset of the character before `at`.
std::size_t previous_boundary(const std::string& text, std::size_t at) {
    std::size_t pos = at;
    // Bytes of the form 10xxxxxx continue a character, so the walk back stops at the first byte
    // that is not one. With "é" (two bytes) before the caret at 2 it returns 0.
    while (pos > 0) {
        --pos;
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) break;
    }
    return pos;
}

std::size_t next_boundary(const std::string& text, std::size_t at) {
    if (at >= text.size()) return text.size();
    // At least one byte is stepped over, so the caret advances whatever length the decoder
    // reports, and the result never passes the end.
    return std::min(text.size(), at + std::max<std::size_t>(1, core::decode_utf8(text, at).length));
}

FindKey step(FindBar& bar, bool forward) {
    if (bar.matches.empty()) return FindKey::Unmoved;
    const std::size_t count = bar.matches.size();
    // Adding count before subtracting keeps the unsigned index from wrapping below zero: with 7
    // matches, going back from 0 gives 6.
    bar.current = forward ? (bar.current + 1) % count : (bar.current + count - 1) % count;
    return FindKey::Step;
}

}  // namespace

FindKey find_bar_key(FindBar& bar, const std::variant<plat::KeyCode, std::string>& key, bool shift) {
    // A query replaced from outside may be shorter than the old caret, and insert would throw for
    // an offset past the end.
    bar.caret = std::min(bar.caret, bar.query.size());
    if (const auto* text = std::get_if<std::string>(&key)) {
        const std::string typed = core::valid_utf8(*text);
        if (typed.empty()) return FindKey::Unmoved;
        bar.query.insert(bar.caret, typed);
        bar.caret += typed.size();
        return FindKey::Edited;
    }
    switch (std::get<plat::KeyCode>(key)) {
        case plat::KeyCode::Escape: return FindKey::Close;
        case plat::KeyCode::Enter: return step(bar, shift);
        case plat::KeyCode::Up: return step(bar, false);
        case plat::KeyCode::Down: return step(bar, true);
        case plat::KeyCode::Space:
            bar.query.insert(bar.caret, " ");
            ++bar.caret;
            return FindKey::Edited;
        case plat::KeyCode::Backspace: {
            if (bar.caret == 0) return FindKey::Unmoved;
            const std::size_t from = previous_boundary(bar.query, bar.caret);
            bar.query.erase(from, bar.caret - from);
            bar.caret = from;
            return FindKey::Edited;
        }
        case plat::KeyCode::Delete: {
            if (bar.caret >= bar.query.size()) return FindKey::Unmoved;
            bar.query.erase(bar.caret, next_boundary(bar.query, bar.caret) - bar.caret);
            return FindKey::Edited;
        }
        case plat::KeyCode::Left: bar.caret = previous_boundary(bar.query, bar.caret); return FindKey::Unmoved;
        case plat::KeyCode::Right: bar.caret = next_boundary(bar.query, bar.caret); return FindKey::Unmoved;
        case plat::KeyCode::Home: bar.caret = 0; return FindKey::Unmoved;
        case plat::KeyCode::End: bar.caret = bar.query.size(); return FindKey::Unmoved;
        default: return FindKey::Unmoved;
    }
}

void search_pane(FindBar& bar, const Pane& pane) {
    bar.matches = bar.query.empty() ? std::vector<term::TextMatch>{} : term::find_text(pane.grid, bar.query);
    // A new search starts at the first match, which also keeps the index in range when the list
    // shrinks.
    bar.current = 0;
}

void show_current_match(const FindBar& bar, Pane& pane) {
    if (bar.matches.empty() || bar.current >= bar.matches.size()) {
        pane.selection.reset();
        return;
    }
    const term::TextMatch& match = bar.matches[bar.current];
    pane.selection = CellSelection{match.row, match.first_col, match.row, match.last_col};
    const std::size_t back = pane.grid.scrollback.size();
    const auto rows = static_cast<std::size_t>(std::max(pane.grid.rows, 1));
    // First absolute row on screen: with 100 rows of scroll-back and an offset of 30 it is row 70.
    const std::size_t top = back - std::min(back, pane.grid.view_offset);
    if (match.row >= top && match.row < top + rows) return;
    const std::size_t half = rows / 2;
    const std::size_t below_top = match.row > half ? match.row - half : 0;
    // For row 50, 24 screen rows and 100 rows of scroll-back, below_top is 38 and the offset 62,
    // which puts the match 12 rows down. Matches near the end give 0, the live screen.
    const std::size_t offset = back > below_top ? back - below_top : 0;
    pane.grid.view_offset = offset;
    // The drawn and aimed positions are set alike, so the view jumps to the match without gliding.
    pane.scroll = static_cast<float>(offset);
    pane.scroll_target = pane.scroll;
}

std::string find_count_label(const FindBar& bar) {
    if (bar.query.empty()) return {};
    if (bar.matches.empty()) return "No matches";
    return std::to_string(bar.current + 1) + " of " + std::to_string(bar.matches.size());
}

}  // namespace app
