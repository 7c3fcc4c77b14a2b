/*
 * Applies parsed control sequences to a Terminal, changing its cursor, cells, modes and pen in
 * place. csi_dispatch sorts a sequence by its marker and intermediates: plain colour sequences go
 * straight to apply_sgr, those marked "?" to the private modes, and those with neither marker nor
 * intermediate to final_table, which picks the action by the final byte. Answers to queries are
 * appended to t.reply. Positions are 0-based in the Terminal but 1-based in parameters and
 * replies, and the scroll region includes both its top and bottom rows.
 */
#include "term/csi.h"

#include <algorithm>
#include <string>

#include "core/cluster.h"
#include "term/print.h"

namespace term {

namespace {

// A scrollback clear right after a resize is most likely a shell redrawing
// for the new size, not the user asking for it.
constexpr auto scrollback_clear_quiet_time = std::chrono::milliseconds(1500);

// Also used one step past the edge: x equal to cols gives the first cell of the next row, and y
// equal to rows gives the end of the grid, which serves as an exclusive end when erasing. With 80
// columns, row 2 and column 10 give 170.
std::size_t cell_index(const Terminal& t, int y, int x) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(t.cols) + static_cast<std::size_t>(x);
}

// For finals whose parameter is a count, 0 means 1: `CSI 0 A` moves up one row just as `CSI 1 A`
// does.
int count_of(const CsiSequence& seq) {
    int p0 = seq.value(0);
    return p0 == 0 ? 1 : p0;
}

// The region's top stops the cursor only if it starts at or below that row. With top at 5, moving
// up 10 from row 7 ends at 5, but from row 3 it ends at 0.
void cursor_up(Terminal& t, int n) {
    int limit = t.y >= t.top ? t.top : 0;
    t.y = std::max(t.y - n, limit);
}

// Mirror of cursor_up: a cursor already below the region may travel to the last row of the screen.
void cursor_down(Terminal& t, int n) {
    int limit = t.y <= t.bottom ? t.bottom : t.rows - 1;
    t.y = std::min(t.y + n, limit);
}

// Takes a 1-based row, which callers raise to at least 1. In origin mode it counts from the
// region's top and cannot pass its bottom: with top at 4, row 3 becomes 6.
void set_row(Terminal& t, int r) {
    if (t.modes.origin) {
        t.y = std::min(r + t.top - 1, t.bottom);
    } else {
        t.y = std::min(r - 1, t.rows - 1);
    }
}

void clear_scrollback(Terminal& t) {
    if (t.alt_screen() || t.modes.focus_reports) return;
    // Without a recorded resize the quiet time does not apply. A clear that falls within it is
    // dropped, not postponed.
    if (t.last_resize && Clock::now() - *t.last_resize <= scrollback_clear_quiet_time) return;
    t.scrollback.clear();
    t.view_offset = 0;
    t.mark.valid = false;
    t.mark.kind = PromptMark::plain;
}

void erase_display(Terminal& t, int mode) {
    // The cursor's cell belongs to both partial erases: mode 0 starts at it, and mode 1 ends at
    // cursor + 1 because the end is exclusive. Mode 3 leaves the visible cells alone, and unknown
    // modes erase the whole screen like mode 2.
    std::size_t cursor = cell_index(t, t.y, t.x);
    std::size_t all = cell_index(t, t.rows, 0);
    switch (mode) {
    case 0: erase_cells(t, cursor, all); break;
    case 1: erase_cells(t, 0, cursor + 1); break;
    case 3: clear_scrollback(t); break;
    default: erase_cells(t, 0, all); break;
    }
}

void erase_line(Terminal& t, int mode) {
    std::size_t start = cell_index(t, t.y, 0);
    std::size_t cursor = cell_index(t, t.y, t.x);
    // The start of the next row is the exclusive end of this one, which holds for the last row
    // too.
    std::size_t end = cell_index(t, t.y + 1, 0);
    switch (mode) {
    case 0: erase_cells(t, cursor, end); break;
    case 1: erase_cells(t, start, cursor + 1); break;
    default: erase_cells(t, start, end); break;
    }
}

void insert_blanks(Terminal& t, int n) {
    // Capping at the cells left in the row keeps the source range below from ending before the
    // cursor.
    int m = std::min(n, t.cols - t.x);
    Cell* row = t.screen.row(t.y);
    // Source and destination overlap with the destination further right, so the copy has to run
    // from the end. With 80 columns, the cursor at 70 and n = 3, cells 70..76 move to 73..79 and
    // 70..72 are then blanked.
    std::copy_backward(row + t.x, row + (t.cols - m), row + t.cols);
    erase_cells(t, cell_index(t, t.y, t.x), cell_index(t, t.y, t.x + m));
    repair_wide(t, t.y, t.cols);
}

void delete_chars(Terminal& t, int n) {
    int m = std::min(n, t.cols - t.x);
    Cell* row = t.screen.row(t.y);
    // Here the destination lies to the left, so a forward copy is the right direction for the
    // overlap. With 80 columns, the cursor at 70 and n = 3, cells 73..79 move to 70..76 and 77..79
    // are then blanked.
    std::copy(row + t.x + m, row + t.cols, row + t.x);
    erase_cells(t, cell_index(t, t.y, t.cols - m), cell_index(t, t.y + 1, 0));
    repair_wide(t, t.y, t.x);
}

void set_region(Terminal& t, const CsiSequence& seq) {
    int top = std::max(seq.value(0), 1) - 1;
    // A missing or zero bottom means the last row, and a larger one is cut to it. On 24 rows, `CSI
    // 5;30 r` gives top 4 and bottom 23.
    int bottom = seq.param_count > 1 && seq.value(1) != 0 ? seq.value(1) : t.rows;
    bottom = std::min(bottom, t.rows) - 1;
    // A region needs at least two rows; otherwise the old one stays in force.
    if (top < bottom) {
        t.top = top;
        t.bottom = bottom;
    }
    t.x = 0;
    t.y = t.modes.origin ? t.top : 0;
    t.wrap_pending = false;
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

void report_status(Terminal& t, int p0) {
    if (p0 == 5) {
        t.reply += "\x1b[0n";
    } else if (p0 == 6) {
        // In origin mode the row is reported relative to the region, matching how set_row reads
        // it: with top at 4 and the cursor on row 6 the answer is 3. A cursor above the region is
        // reported as row 1.
        int row = t.modes.origin ? std::max(t.y - t.top, 0) + 1 : t.y + 1;
        t.reply += "\x1b[";
        append_number(t.reply, row);
        t.reply += ';';
        append_number(t.reply, t.x + 1);
        t.reply += 'R';
    }
}

void final_table(Terminal& t, const CsiSequence& seq) {
    const char f = seq.final;
    // These finals cancel a pending wrap before they act, so that the next character is printed at
    // the new position instead of wrapping first. The remaining finals do not touch it here.
    switch (f) {
    case '@': case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'H':
    case 'L': case 'M': case 'P': case 'Z': case '`': case 'a': case 'd': case 'e': case 'f':
        t.wrap_pending = false;
        break;
    default: break;
    }
    // n has 0 turned into 1 for counts, while p0 keeps the 0 for finals where it selects
    // something, such as the erase mode of J and K.
    const int n = count_of(seq);
    const int p0 = seq.value(0);
    switch (f) {
    case '@': insert_blanks(t, n); break;
    case 'A': cursor_up(t, n); break;
    case 'B': case 'e': cursor_down(t, n); break;
    case 'C': case 'a': t.x = std::min(t.x + n, t.cols - 1); break;
    case 'D': t.x = std::max(t.x - n, 0); break;
    case 'E': t.x = 0; cursor_down(t, n); break;
    case 'F': t.x = 0; cursor_up(t, n); break;
    case 'G': case '`': t.x = std::min(std::max(p0, 1) - 1, t.cols - 1); break;
    case 'H': case 'f': {
        // A missing or zero column means the first one, so `CSI 5 H` goes to the start of row 5.
        int c = seq.param_count > 1 ? std::max(seq.value(1), 1) : 1;
        set_row(t, std::max(p0, 1));
        t.x = std::min(c - 1, t.cols - 1);
        break;
    }
    case 'I':
        // Tab stops are fixed at every eighth column: from column 10 the step is 10 - 2 + 8 = 16.
        // Stopping at the last column also ends the loop early for a huge count.
        for (int i = 0; i < n && t.x < t.cols - 1; ++i) t.x = std::min(t.x - t.x % 8 + 8, t.cols - 1);
        break;
    case 'J': erase_display(t, p0); break;
    case 'K': erase_line(t, p0); break;
    case 'L':
        // Line insertion and deletion work only with the cursor inside the region. They scroll
        // just the part from the cursor's row to the region's bottom, so the rows above stay put.
        if (t.y >= t.top && t.y <= t.bottom) {
            scroll_down(t, t.y, t.bottom, n);
            t.x = 0;
        }
        break;
    case 'M':
        if (t.y >= t.top && t.y <= t.bottom) {
            scroll_up(t, t.y, t.bottom, n, false);
            t.x = 0;
        }
        break;
    case 'P': delete_chars(t, n); break;
    case 'S': scroll_up(t, t.top, t.bottom, n, true); break;
    case 'T': scroll_down(t, t.top, t.bottom, n); break;
    // The count is cut to the rest of the row, so erasing does not run on into the next one.
    // Nothing is shifted, unlike with P.
    case 'X': erase_cells(t, cell_index(t, t.y, t.x), cell_index(t, t.y, t.x + std::min(n, t.cols - t.x))); break;
    case 'Z':
        // Subtracting 1 first makes a cursor standing on a tab stop go to the one before: 16 gives
        // 15 - 7 = 8, and 10 gives 9 - 1 = 8.
        for (int i = 0; i < n && t.x > 0; ++i) t.x = (t.x - 1) - ((t.x - 1) % 8);
        break;
    case 'b':
        if (t.repeat_char) {
            // Bounded by the screen: more repeats could only overwrite the same cells again.
            long times = std::min<long>(n, static_cast<long>(t.rows) * t.cols);
            // Taken out before the loop, so that every repetition prints the same code whatever
            // printing does to repeat_char.
            std::uint32_t code = *t.repeat_char;
            if (code >= core::cluster_code_first && code <= core::cluster_code_last) {
                // A cluster the terminal made itself (a flag): printing it as if
                // the program had sent it would show a private-use character.
                int width = std::min<int>(core::cell_width(code), t.cols);
                // The width was capped at the screen's width above, and a cluster of width 0
                // prints nothing.
                for (long i = 0; i < times && width > 0; ++i) put_char(t, code, width);
            } else {
                for (long i = 0; i < times; ++i) print_char(t, code);
            }
        }
        break;
    case 'c':
        if (p0 == 0) t.reply += "\x1b[?1;2c";
        break;
    case 'd': set_row(t, std::max(p0, 1)); break;
    case 'h': case 'l':
        for (std::size_t i = 0; i < seq.param_count; ++i) {
            // Of the modes without a "?" marker only 4, insert mode, is kept. Others in the list
            // are skipped without stopping it.
            if (seq.value(i) == 4) t.modes.insert = f == 'h';
        }
        break;
    case 'm': apply_sgr(t.pen, seq); break;
    case 'n': report_status(t, p0); break;
    case 'r': set_region(t, seq); break;
    case 's': save_cursor(t); break;
    case 'u': restore_cursor(t); break;
    default: break;
    }
}

void enter_alt_1049(Terminal& t) {
    // A repeated ?1049h must not reach save_cursor, or the position on the alternate screen would
    // be saved as if it were the one to come back to.
    if (t.alt_screen()) return;
    // Saved before the switch, while the cursor is still that of the main screen. leave_alt_1049
    // goes the opposite way, switching first and restoring after.
    save_cursor(t);
    set_alt_screen(t, true);
}

// The cursor saved on entry comes back even when the main screen is already
// shown: programs that left the alternate screen once may send ?1049l again
// on exit and then expect their final line feed at the restored row.
void leave_alt_1049(Terminal& t) {
    if (t.alt_screen()) set_alt_screen(t, false);
    restore_cursor(t);
}

void set_private_mode(Terminal& t, int mode, bool set) {
    Modes& m = t.modes;
    switch (mode) {
    case 1: m.app_cursor_keys = set; break;
    case 6:
        m.origin = set;
        // Changing origin mode in either direction also homes the cursor, to the region's top or
        // to the screen's first row.
        t.x = 0;
        t.y = set ? t.top : 0;
        t.wrap_pending = false;
        break;
    case 7:
        m.auto_wrap = set;
        // A wrap left pending would otherwise still be marked after wrapping was turned off.
        if (!set) t.wrap_pending = false;
        break;
    case 25: m.cursor_visible = set; break;
    // These switch screens without touching the saved cursor here; 1048 handles only the cursor,
    // and 1049 combines the two.
    case 47: case 1047: set_alt_screen(t, set); break;
    case 1048:
        if (set) {
            save_cursor(t);
        } else {
            restore_cursor(t);
        }
        break;
    case 1049:
        if (set) {
            enter_alt_1049(t);
        } else {
            leave_alt_1049(t);
        }
        break;
    // The three tracking modes share one field, so the last one set replaces the others, and
    // resetting any of them turns tracking off: ?1002h followed by ?1000l leaves none.
    case 1000: m.mouse_tracking = set ? mouse_tracking::clicks : mouse_tracking::off; break;
    case 1002: m.mouse_tracking = set ? mouse_tracking::drags : mouse_tracking::off; break;
    case 1003: m.mouse_tracking = set ? mouse_tracking::motion : mouse_tracking::off; break;
    case 1004: m.focus_reports = set; break;
    case 1006: m.sgr_mouse = set; break;
    case 1007: m.alternate_scroll = set; break;
    case 2004: m.bracketed_paste = set; break;
    case 2026:
        m.synchronized_output = set;
        if (set) {
            // Each switch-on starts the time again, even if the mode was already set. output_held
            // measures the display hold from here, and clearing the value on switch-off ends the
            // hold at once.
            t.sync_started = Clock::now();
        } else {
            t.sync_started.reset();
        }
        break;
    default: break;
    }
}

// 1 set, 2 reset, 0 not a reportable mode.
int private_mode_state(const Terminal& t, int mode) {
    const Modes& m = t.modes;
    auto state = [](bool on) { return on ? 1 : 2; };
    switch (mode) {
    case 1: return state(m.app_cursor_keys);
    case 6: return state(m.origin);
    case 7: return state(m.auto_wrap);
    case 25: return state(m.cursor_visible);
    // All three answer from the one screen flag, whichever of them made the switch. 1048 is an
    // action without a state, so it falls to the 0 below.
    case 47: case 1047: case 1049: return state(t.alt_screen());
    // Only the tracking mode in force counts as set: after ?1003h, a query for 1000 answers 2.
    case 1000: return state(m.mouse_tracking == mouse_tracking::clicks);
    case 1002: return state(m.mouse_tracking == mouse_tracking::drags);
    case 1003: return state(m.mouse_tracking == mouse_tracking::motion);
    case 1004: return state(m.focus_reports);
    case 1006: return state(m.sgr_mouse);
    case 1007: return state(m.alternate_scroll);
    case 2004: return state(m.bracketed_paste);
    case 2026: return state(m.synchronized_output);
    default: return 0;
    }
}

// Answers a mode query by repeating the mode number with its state: a visible cursor gives `CSI ?
// 25 ; 1 $ y`. Unknown modes are answered too, with state 0, so a program waiting for a reply gets
// one.
void report_mode(Terminal& t, bool is_private, int mode) {
    int s = 0;
    if (is_private) {
        s = private_mode_state(t, mode);
    } else if (mode == 4) {
        s = t.modes.insert ? 1 : 2;
    }
    t.reply += is_private ? "\x1b[?" : "\x1b[";
    append_number(t.reply, mode);
    t.reply += ';';
    append_number(t.reply, s);
    t.reply += "$y";
}

// Puts back the modes, region and pen that would disturb the next program's output, but leaves the
// cells, the cursor's position and the mouse and paste modes alone. Both saved cursors are
// replaced by defaults, so a later restore cannot bring back an old position.
void soft_reset(Terminal& t) {
    Modes& m = t.modes;
    m.cursor_visible = true;
    m.app_cursor_keys = false;
    m.origin = false;
    m.insert = false;
    m.auto_wrap = true;
    t.top = 0;
    t.bottom = t.rows - 1;
    t.pen.fg = Colour::default_fg();
    t.pen.bg = Colour::default_bg();
    t.pen.reverse = false;
    t.pen.dim = false;
    t.pen.flags = 0;
    t.wrap_pending = false;
    t.saved[0] = SavedCursor{};
    t.saved[1] = SavedCursor{};
}

// Each shape has two numbers, blinking and steady, which are not told apart here. 0, 1, 2 and
// unknown numbers all give the block.
void set_cursor_shape(Terminal& t, int p0) {
    if (p0 == 3 || p0 == 4) {
        t.modes.cursor_shape = cursor_shape::underline;
    } else if (p0 == 5 || p0 == 6) {
        t.modes.cursor_shape = cursor_shape::bar;
    } else {
        t.modes.cursor_shape = cursor_shape::block;
    }
}

// The six steps of the colour cube are uneven: 0, 95, 135, 175, 215, 255.
std::uint32_t cube_level(int level) { return level == 0 ? 0 : static_cast<std::uint32_t>(55 + 40 * level); }

// The first 16 stay palette references, while the rest become fixed RGB. Index 208 is 192 within
// the cube, which splits into levels 5, 2 and 0, hence 255, 135, 0. From 232 on comes a grey ramp:
// 244 gives 8 + 10 * 12 = 128 in all channels.
Colour palette_colour(int index) {
    if (index <= 15) return Colour::palette(static_cast<std::uint8_t>(index));
    if (index <= 231) {
        int c = index - 16;
        return Colour::direct(cube_level(c / 36) << 16 | cube_level(c / 6 % 6) << 8 | cube_level(c % 6));
    }
    auto grey = static_cast<std::uint32_t>(8 + 10 * (std::min(index, 255) - 232));
    return Colour::direct(grey << 16 | grey << 8 | grey);
}

// The 256-colour palette as stored colours, so that a program colouring
// every cell differently costs a lookup per colour.
struct PaletteColours {
    std::array<Colour, 256> colours;
    PaletteColours() {
        for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = palette_colour(i);
    }
};

// Filled once during static initialisation and only read afterwards. Indexes have to be brought
// down to 255 before a lookup, since operator[] checks nothing.
const PaletteColours palette_colours;

// extended_colour for the forms other than the two below.
std::size_t other_extended_colour(const CsiSequence& seq, std::size_t i, Colour& colour) {
    std::array<int, 6> v{};
    std::size_t count = 0;
    std::size_t taken = 0;
    // In the colon form everything belongs to parameter i itself, so taken stays 0 and the caller
    // goes on with the very next parameter.
    if (seq.sub_count(i) > 1) {
        for (std::size_t s = 1; s < seq.sub_count(i) && count < v.size(); ++s) {
            std::int32_t value = seq.sub(i, s);
            v[count++] = value == CsiSequence::empty ? 0 : value;
        }
    } else {
        std::size_t want = 0;
        if (i + 1 < seq.param_count) {
            int kind = seq.value(i + 1);
            want = kind == 5 ? 2 : kind == 2 ? 4 : 0;
        }
        // The count includes the kind number, and a list that breaks off gives up what it has.
        // `38;2;10;20` takes 3 and leaves the colour unchanged, so 10 and 20 are not read as
        // attributes of their own.
        taken = std::min(want, seq.param_count - (i + 1));
        for (std::size_t k = 0; k < taken; ++k) v[count++] = seq.value(i + 1 + k);
    }
    if (count >= 2 && v[0] == 5) {
        colour = palette_colours.colours[static_cast<std::size_t>(std::min(v[1], 255))];
    } else if (count >= 4 && v[0] == 2) {
        // Four values are kind, R, G, B. With more, a colour space stands after the kind and is
        // skipped: `38:2::10:20:30` gives 2, 0, 10, 20, 30, so red is at index 2.
        std::size_t first = count == 4 ? 1 : 2;
        auto channel = [&](std::size_t k) { return static_cast<std::uint32_t>(v[first + k]) & 0xFF; };
        colour = Colour::direct(channel(0) << 16 | channel(1) << 8 | channel(2));
    }
    return taken;
}

// Reads an extended colour (38, 48, 58) at parameter `i`; returns how many
// following parameters it took in the semicolon form.
inline std::size_t extended_colour(const CsiSequence& seq, std::size_t i, Colour& colour) {
    // The semicolon forms with all their parameters, which programs send
    // nearly always: 38;5;N and 38;2;R;G;B.
    if (seq.sub_count(i) == 1 && i + 2 < seq.param_count) {
        const int kind = seq.value(i + 1);
        if (kind == 5) {
            colour = palette_colours.colours[static_cast<std::size_t>(std::min(seq.value(i + 2), 255))];
            return 2;
        }
        if (kind == 2 && i + 4 < seq.param_count) {
            auto channel = [&](std::size_t k) { return static_cast<std::uint32_t>(seq.value(i + k)) & 0xFF; };
            colour = Colour::direct(channel(2) << 16 | channel(3) << 8 | channel(4));
            return 4;
        }
    }
    return other_extended_colour(seq, i, colour);
}

// The style is a small number in a bit field of flags, so the old one must be masked out first; a
// plain OR would mix the two. The style has to fit the field.
void set_underline(Pen& pen, std::uint8_t style) {
    pen.flags = static_cast<std::uint8_t>((pen.flags & ~cell_flag::underline_mask) |
                                          (style << cell_flag::underline_shift));
}

// Applies parameter i; returns how many following parameters it took.
std::size_t sgr_parameter(Pen& pen, const CsiSequence& seq, std::size_t i) {
    std::size_t taken = 0;
    const int k = seq.value(i);
    switch (k) {
    case 0:
        pen.fg = Colour::default_fg();
        pen.bg = Colour::default_bg();
        pen.reverse = false;
        pen.dim = false;
        pen.flags = 0;
        break;
    case 1: pen.flags |= cell_flag::bold; break;
    case 2: pen.dim = true; break;
    case 3: pen.flags |= cell_flag::italic; break;
    case 4:
        if (seq.sub_count(i) <= 1) {
            set_underline(pen, underline::single);
        } else {
            // `4:3` chooses style 3, `4:0` and an empty `4:` remove the underline, and numbers
            // above 5 are cut to 5.
            std::int32_t s = seq.sub(i, 1);
            set_underline(pen, s == CsiSequence::empty ? underline::none
                                                       : static_cast<std::uint8_t>(std::min(s, 5)));
        }
        break;
    case 7: pen.reverse = true; break;
    case 8: pen.flags |= cell_flag::hidden; break;
    case 9: pen.flags |= cell_flag::strike; break;
    case 21: set_underline(pen, underline::double_line); break;
    case 22:
        // Bold and dim are set by separate numbers but share this one reset, so both have to go.
        pen.flags &= static_cast<std::uint8_t>(~cell_flag::bold);
        pen.dim = false;
        break;
    case 23: pen.flags &= static_cast<std::uint8_t>(~cell_flag::italic); break;
    case 24: set_underline(pen, underline::none); break;
    case 27: pen.reverse = false; break;
    case 28: pen.flags &= static_cast<std::uint8_t>(~cell_flag::hidden); break;
    case 29: pen.flags &= static_cast<std::uint8_t>(~cell_flag::strike); break;
    case 38: taken = extended_colour(seq, i, pen.fg); break;
    case 39: pen.fg = Colour::default_fg(); break;
    case 48: taken = extended_colour(seq, i, pen.bg); break;
    case 49: pen.bg = Colour::default_bg(); break;
    case 58: {
        // The underline colour is not kept, but its parameters still have to be consumed: in
        // `58;5;1` the final 1 would otherwise turn on bold.
        Colour ignored;
        taken = extended_colour(seq, i, ignored);
        break;
    }
    default:
        if (k >= 30 && k <= 37) {
            pen.fg = Colour::palette(static_cast<std::uint8_t>(k - 30));
        } else if (k >= 40 && k <= 47) {
            pen.bg = Colour::palette(static_cast<std::uint8_t>(k - 40));
        } else if (k >= 90 && k <= 97) {
            // The bright colours are palette entries 8 to 15: 90 - 82 = 8 here, and 100 - 92 = 8
            // for backgrounds.
            pen.fg = Colour::palette(static_cast<std::uint8_t>(k - 82));
        } else if (k >= 100 && k <= 107) {
            pen.bg = Colour::palette(static_cast<std::uint8_t>(k - 92));
        }
        break;
    }
    return taken;
}

}  // namespace

void apply_sgr(Pen& pen, const CsiSequence& seq) {
    const std::size_t count = seq.param_count;
    // Equal counts mean one value per parameter, which is what allows values to be indexed by
    // parameter number.
    if (seq.value_count == count) {
        // No sub-parameters, as nearly every program sends them: each value
        // is a parameter (an empty one reads as 0), and the two common
        // extended-colour forms are read from them directly.
        auto value = [&](std::size_t i) { return std::max(seq.values[i], 0); };
        for (std::size_t i = 0; i < count; ++i) {
            const int k = value(i);
            if ((k == 38 || k == 48) && i + 2 < count) {
                Colour& colour = k == 38 ? pen.fg : pen.bg;
                const int kind = value(i + 1);
                if (kind == 5) {
                    colour = palette_colours.colours[static_cast<std::size_t>(std::min(value(i + 2), 255))];
                    // The loop's own ++i steps over the 38 or 48, so only the parameters after it
                    // are added.
                    i += 2;
                    continue;
                }
                if (kind == 2 && i + 4 < count) {
                    // Channels keep their low 8 bits, so 256 becomes 0, whereas a palette index is
                    // capped at 255.
                    auto channel = [&](std::size_t k) { return static_cast<std::uint32_t>(value(i + k)) & 0xFF; };
                    colour = Colour::direct(channel(2) << 16 | channel(3) << 8 | channel(4));
                    i += 4;
                    continue;
                }
            }
            // Truncated colour lists land here as well, since the tests above need the full
            // length.
            i += sgr_parameter(pen, seq, i);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) i += sgr_parameter(pen, seq, i);
}

void csi_dispatch(Terminal& t, const CsiSequence& seq) {
    const std::string_view inter = seq.intermediates;
    // Colours and styles, the commonest sequence by far, go straight to the pen.
    if (seq.final == 'm' && seq.marker == 0 && inter.empty()) {
        apply_sgr(t.pen, seq);
        return;
    }
    if (seq.marker != 0) {
        // Sequences with another marker, such as ">", are dropped here, so that they are not
        // carried out as the unmarked sequence with the same final.
        if (seq.marker != '?') return;
        if (inter.empty() && (seq.final == 'h' || seq.final == 'l')) {
            // One sequence may carry several modes, applied from left to right.
            for (std::size_t i = 0; i < seq.param_count; ++i) set_private_mode(t, seq.value(i), seq.final == 'h');
        } else if (inter == "$" && seq.final == 'p') {
            report_mode(t, true, seq.value(0));
        }
        return;
    }
    if (inter.size() == 1) {
        if (inter[0] == '!' && seq.final == 'p') {
            soft_reset(t);
        } else if (inter[0] == '$' && seq.final == 'p') {
            report_mode(t, false, seq.value(0));
        } else if (inter[0] == ' ' && seq.final == 'q') {
            set_cursor_shape(t, seq.value(0));
        }
        // An intermediate changes what a final means, so unknown combinations end here instead of
        // reaching final_table.
        return;
    }
    if (inter.empty()) final_table(t, seq);
}

}  // namespace term
