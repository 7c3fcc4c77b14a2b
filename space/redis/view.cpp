/*
 * Draws the Redis browser from the state in RedisBrowser and turns clicks into changes of that
 * state or requests in its outbox. redis_browser_view lays out the header, then either the error
 * screen or the tab strip with the chosen tab. Widgets report a click as their return value; the
 * key list, the key pane and the keyspace grid note it in locals and act once their drawing is
 * over, because acting may replace what is being drawn. Containers, lists, grids and pushed ids
 * must be closed in the order that matches their opening, also before an early return.
 */
#include "space/redis/view.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "core/text.h"
#include "space/redis/texts.h"
#include "space/views/glyphs.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/data.h"
#include "ui/widgets/disclosure.h"
#include "ui/widgets/field.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/timeline.h"
#include "ui/widgets/panes.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/select.h"
#include "ui/widgets/widget_kit.h"

namespace redis {

namespace glyph = views::glyph;

// Shortens a system error so that it fits inside brackets. The tail from " (os error" on is cut
// first, since trailing dots may come to the end only then: "Connection refused. (os error 111)"
// becomes "Connection refused". A message without that tail loses just its dots.
std::string not_running_reason(std::string_view message) {
    if (const std::size_t cut = message.find(" (os error"); cut != std::string_view::npos) message = message.substr(0, cut);
    while (message.ends_with('.')) message.remove_suffix(1);
    return std::string(message);
}

// 0 is what parse_info stores for an unreadable ratio, so it gets no word instead of "Swapping".
// Both ends of the middle range belong to it: 1 and 1.5 read "Healthy", 0.9 reads "Swapping" and
// 1.6 "Fragmented".
std::string fragmentation_word(double ratio) {
    if (ratio <= 0) return {};
    if (ratio < 1) return "Swapping";
    if (ratio > 1.5) return "Fragmented";
    return "Healthy";
}

namespace {

constexpr quorl::Colour kStrong = quorl::theme_marker(quorl::kText);
constexpr quorl::Colour kMuted = quorl::theme_marker(quorl::kTextMuted);

// The panel's inner margin, as the database page keeps it, and the room
// either side of the divider between the key list and the key.
constexpr float kInnerMargin = 16;
constexpr float kPaneGap = 12;

quorl::Style row_style(float gap = 8) {
    quorl::Style s;
    s.direction = quorl::Direction::Row;
    s.gap = gap;
    s.width = quorl::fill(1);
    s.align = quorl::Align::Center;
    return s;
}

// Fills the height as well as the width, unlike row_style, so that lists and grids inside that
// fill their parent have room to take.
quorl::Style column_style(float gap = 8) {
    quorl::Style s;
    s.gap = gap;
    s.width = quorl::fill(1);
    s.height = quorl::fill(1);
    return s;
}

void say(quorl::Ctx& ctx, std::string_view text, float size = 13, quorl::Colour colour = kStrong) {
    quorl::text(ctx, text, 1, size, colour, false);
}

// The spacer takes the free width between the two texts, which pushes the value to the right edge.
void fact(quorl::Ctx& ctx, std::string_view label, std::string_view value) {
    quorl::row(ctx, row_style(6));
    say(ctx, label, 12, kMuted);
    quorl::fill_spacer(ctx);
    say(ctx, value, 12);
    quorl::end_container(ctx);
}

void placeholder_bars(quorl::Ctx& ctx, std::initializer_list<float> widths, float height) {
    // Widths come in per cent and the widget gets a fraction: 40 becomes 0.4.
    for (float width : widths) quorl::skeleton(ctx, width / 100.0f, static_cast<std::uint8_t>(quorl::SizeKind::Percent), height);
}

// Null means that the length has no unit to name, and key_pane then leaves the length out. Without
// a default label, a compiler that checks enum switches can point out a new kind that is not
// handled here.
const char* length_unit(KeyType::Kind kind) {
    switch (kind) {
        case KeyType::Kind::String: return "bytes";
        case KeyType::Kind::List:
        case KeyType::Kind::Set:
        case KeyType::Kind::Zset: return "items";
        case KeyType::Kind::Hash: return "fields";
        case KeyType::Kind::Stream: return "entries";
        case KeyType::Kind::Other: break;
    }
    return nullptr;
}

std::uint8_t badge_tone(const KeyType& type) { return static_cast<std::uint8_t>(type.badge_colour()); }

// What the widgets of one frame asked for. The drawing functions only set these to true;
// redis_browser_view acts on them after the last widget, so a retry or a close cannot change the
// state halfway through a frame.
struct Flags {
    bool close = false, retry = false, keyboard_taken = false;
};

void header(quorl::Ctx& ctx, RedisBrowser& b, Flags& flags) {
    quorl::row(ctx, row_style());
    say(ctx, "Redis", 14);
    if (!b.address.empty()) say(ctx, b.address, 12, kMuted);
    // The version comes from INFO, so it is absent until the first report is in, even when the
    // link is up.
    if (b.info && !b.info->version.empty()) say(ctx, "v" + b.info->version, 12, kMuted);
    using K = ConnState::Kind;
    quorl::BadgeOptions badge;
    switch (b.link_state.kind) {
        case K::Connecting:
            quorl::spinner(ctx, 14, kMuted);
            say(ctx, "Connecting…", 12, kMuted);
            break;
        case K::Connected:
            badge.tone = quorl::kToneSuccess;
            quorl::badge(ctx, "Connected", badge);
            break;
        default: {
            static constexpr const char* kWords[] = {"Not running", "Login failed", "Not supported", "Disconnected"};
            static constexpr std::uint8_t kTones[] = {quorl::kToneDanger, quorl::kToneWarning, quorl::kToneWarning,
                                                      quorl::kToneDanger};
            // The state's numeric value picks both word and tone. The enumerators that reach this
            // branch must therefore number 0 to 3 in the order of the two tables; a new or moved
            // state needs both tables changed with it.
            const auto index = static_cast<std::size_t>(b.link_state.kind);
            badge.tone = kTones[index];
            quorl::badge(ctx, kWords[index], badge);
            if (quorl::button(ctx, "Retry", glyph::restore)) flags.retry = true;
        }
    }
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions close;
    close.tooltip = "Close: back to the tasks (Esc)";
    if (quorl::icon_button(ctx, glyph::close, close)) flags.close = true;
    quorl::end_container(ctx);
}

// Drawn instead of the tabs while the link is failing. Its button sets the same flag as the
// header's Retry, so both lead to one reconnect.
void error_screen(quorl::Ctx& ctx, const RedisBrowser& b, Flags& flags) {
    using K = ConnState::Kind;
    std::string title, text;
    const std::string& message = b.link_state.message;
    switch (b.link_state.kind) {
        case K::NotRunning:
            title = "Redis is not running";
            // The raw message is shortened here because it lands in the middle of a sentence; the
            // other cases show theirs whole.
            text = "Nothing answers at " + b.address + " (" + not_running_reason(message) +
                   "). Start Redis (its compose service, or the server on this PC), or point REDIS_URL in the project's "
                   ".env at the one that runs.";
            break;
        case K::LoginFailed:
            title = "Redis wants a login";
            text = message + " Put it in REDIS_URL in the project's .env, like redis://:password@127.0.0.1:6379, then try again.";
            break;
        case K::NotSupported:
            title = "This Redis can't be opened yet";
            text = message;
            break;
        default:
            title = "The connection to Redis broke";
            text = message + " Try again; if it keeps failing, check that Redis is still running.";
    }
    quorl::EmptyStateOptions options;
    options.icon = glyph::alert;
    options.description = text;
    // Trying again would meet the same server, so this state gets no button here. Without an
    // action set, the screen is just text.
    if (b.link_state.kind != K::NotSupported) options.action = "Try again";
    if (quorl::empty_state(ctx, title, options)) flags.retry = true;
}

// ---- Keys tab ---------------------------------------------------------------

void scan_bar(quorl::Ctx& ctx, RedisBrowser& b, Flags& flags) {
    quorl::row(ctx, row_style());
    quorl::TextFieldOptions field;
    field.placeholder = "Match: a word, or user:*  (Enter)";
    // The id is worked out before the field is drawn, under the same label and in the same id
    // scope, so that it equals the id the field gets.
    const std::uint32_t id = quorl::id_from_label(ctx, "redis-pattern");
    // Focus is sampled before the field runs, because the field may give it up while handling this
    // frame's keys. Looking only afterwards would miss the frame in which Esc leaves the field,
    // and that same key press would close the browser.
    const bool had_keyboard = ctx.focused_id == id;
    const std::uint32_t events = quorl::search_input(ctx, "redis-pattern", b.pattern_input, field);
    // Esc in the field leaves the field, not the browser.
    if (had_keyboard || ctx.focused_id == id || (events & quorl::kFieldFocusLost)) flags.keyboard_taken = true;
    if (events & quorl::kFieldSubmitted) rescan(b);
    static constexpr std::string_view kTypes[] = {"Any type", "string", "hash", "list", "set", "zset", "stream"};
    quorl::SelectOptions select;
    select.width = 112;
    select.width_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fixed) + 1;
    // The widget writes the choice into b.type_filter. Index 0, "Any type", means no type filter,
    // which status_text and key_list test for, so it has to stay first.
    if (quorl::select(ctx, "redis-type", kTypes, b.type_filter, select)) rescan(b);
    static constexpr std::string_view kModes[] = {"List", "Tree"};
    std::int32_t mode = b.tree_mode ? 1 : 0;
    if (quorl::option_strip(ctx, "redis-mode", kModes, mode)) {
        // Switching between list and tree lays the same keys out differently, so the rows are
        // marked stale and no new scan is started.
        b.tree_mode = mode == 1;
        b.rows_dirty = true;
    }
    // The pattern field takes the row's free width.
    quorl::ButtonOptions again;
    again.tooltip = "Scan again from the start";
    if (quorl::icon_button(ctx, glyph::restore, again)) rescan(b);
    quorl::end_container(ctx);
}

// Tells three cases apart: nothing while INFO has not arrived, the count when the database is
// listed, and 0 when it is not, as INFO leaves out databases without keys. status_text makes no
// claim about a total in the first case.
std::optional<std::uint64_t> database_total(const RedisBrowser& b) {
    if (!b.info) return std::nullopt;
    for (const KeyspaceEntry& entry : b.info->keyspace)
        if (entry.database == b.database) return entry.keys;
    return 0;
}

}  // namespace

std::string status_text(const RedisBrowser& b) {
    const std::uint64_t n = b.keys.size();
    // Only before the first results; once keys have been examined, a count says more even if it is
    // 0.
    if (n == 0 && b.scanning && b.examined == 0) return "Scanning…";
    const auto total = database_total(b);
    if (b.cursor) {
        // Not at its end: the count so far says how far the scan has come.
        const bool filtered = !core::trim(b.pattern).empty() || b.type_filter != 0;
        // With 500 of 12000 keys loaded this reads "500 of 12,000 keys". Once n has reached the
        // total, which INFO may have reported a while ago, the plain count at the end is used, so
        // it never says "510 of 500".
        if (!filtered && total && n < *total) return number_text(n) + " of " + number_text(*total) + " keys";
        // With a filter, progress is measured by keys examined, not found. The min keeps it within
        // the total: 12 found, 700 examined and a total of 600 read "12 found in 600 of 600 keys".
        if (filtered && total && *total > 0)
            return number_text(n) + " found in " + number_text(std::min(b.examined, *total)) + " of " +
                   number_text(*total) + " keys";
        if (filtered) return number_text(n) + " found so far";
    }
    return number_text(n) + (n == 1 ? " key" : " keys");
}

namespace {

void status_line(quorl::Ctx& ctx, RedisBrowser& b) {
    quorl::row(ctx, row_style());
    say(ctx, status_text(b), 12, kMuted);
    if (b.hidden_binary) say(ctx, number_text(b.hidden_binary) + " with binary names hidden", 11.5f, kMuted);
    if (b.scanning) quorl::spinner(ctx, 12, kMuted);
    quorl::fill_spacer(ctx);
    // A set cursor means that the scan has further to go. The button is away while a batch is
    // under way, so a second one cannot be asked for meanwhile.
    if (b.cursor && !b.scanning) {
        quorl::ButtonOptions more;
        more.tooltip = "Scroll to the end of the list, or press this";
        if (quorl::button(ctx, "Load more", std::nullopt, more)) scan_more(b);
    }
    quorl::end_container(ctx);
}

// The states are tried in order: a failed scan hides any keys already found, then come the rows,
// then placeholders while keys may still turn up, and the empty texts only after a scan that ran
// to its end.
void key_list(quorl::Ctx& ctx, RedisBrowser& b) {
    if (b.scan_error) {
        quorl::EmptyStateOptions options;
        options.icon = glyph::alert;
        options.description = *b.scan_error;
        quorl::empty_state(ctx, "Scanning the keys failed", options);
        return;
    }
    const std::vector<ListRow>& rows = rebuild_rows(b);
    if (!b.keys.empty()) {
        const auto visible = quorl::virtual_list(ctx, "redis-keys", static_cast<std::int32_t>(rows.size()), 30, 1,
                                                 static_cast<std::uint8_t>(quorl::SizeKind::Fill));
        // Clicks are kept until the list is closed. Toggling a group or reading a key changes b,
        // and rows and the references taken from it must stay valid for the rest of the loop.
        std::optional<std::string> toggle, read;
        // Only the visible range is drawn, with last exclusive. The check against the size guards
        // the indexing if the range reaches past the rows.
        for (std::uint32_t i = visible.first; i < visible.last && i < rows.size(); ++i) {
            // Puts the row number into the ids of the widgets inside, so that two rows with the
            // same text stay distinct.
            quorl::push_id(ctx, i);
            if (const auto* group = std::get_if<GroupRow>(&rows[i])) {
                quorl::row(ctx, row_style(0));
                quorl::spacer(ctx, 6 + 14.0f * group->depth);
                quorl::ListItemOptions item;
                item.icon = group->open ? glyph::chevron : glyph::folder;
                const std::string count = number_text(group->count);
                item.trailing = count;
                if (quorl::list_item(ctx, shown_bytes(group->segment) + ":", item)) toggle = group->prefix;
                quorl::end_container(ctx);
            } else {
                const auto& line = std::get<KeyLine>(rows[i]);
                // The line's index leads back to the full record; in tree mode line.text is only
                // the tail of the name.
                const KeyRow& key = b.keys[line.index];
                // Selection is matched by name, so it stays on its key when the rows are laid out
                // anew.
                const bool selected = b.selected && *b.selected == key.name;
                quorl::row(ctx, row_style(6));
                quorl::spacer(ctx, 6 + 14.0f * line.depth);
                quorl::BadgeOptions badge;
                badge.tone = badge_tone(key.type);
                badge.size = 1;
                quorl::badge(ctx, key.type.name(), badge);
                quorl::ListItemOptions item;
                item.selected = selected;
                // A negative TTL, no expiry among them, shows as a dash to keep the rows short;
                // key_pane spells it out. A size not known yet is a dash too.
                const std::string facts =
                    (key.ttl_ms < 0 ? std::string("–") : ttl_text(key.ttl_ms)) + "  " + (key.size ? size_text(*key.size) : "–");
                item.trailing = facts;
                if (quorl::list_item(ctx, shown_bytes(line.text), item)) read = key.name;
                quorl::end_container(ctx);
            }
            quorl::pop_id(ctx);
        }
        quorl::end_virtual_list(ctx);
        if (toggle) toggle_group(b, *toggle);
        if (read) read_key(b, *read);
        // Scrolled near the end: the next batch, once.
        if (visible.last + 4 >= rows.size() && b.cursor && !b.scanning) scan_more(b);
        return;
    }
    // Nothing found yet is not "no key matches" while the scan has further to go.
    if (b.scanning || !b.scanned || b.cursor) {
        placeholder_bars(ctx, {40, 77, 64, 51, 88, 75, 62, 49, 86}, 14);
        return;
    }
    std::string trimmed = b.pattern;
    // Removing leading blanks is enough to tell a blank pattern from a real one. If there are only
    // blanks, find_first_not_of returns npos and erase takes the whole string.
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    quorl::EmptyStateOptions options;
    options.icon = glyph::search;
    if (!trimmed.empty() || b.type_filter != 0) {
        const std::string text = "Nothing in db" + std::to_string(b.database) + " matches that.";
        options.description = text;
        options.action = "Clear the filter";
        if (quorl::empty_state(ctx, "No key matches", options)) {
            // Both filters go together, since either alone could keep the list empty, and the
            // field's text is what the user sees.
            b.pattern_input.clear();
            b.type_filter = 0;
            rescan(b);
        }
    } else {
        options.description = "This database is empty.";
        quorl::empty_state(ctx, "No keys", options);
    }
}

// Picks the drawing by the alternative the value holds. The first three return early, and what is
// left must be RowsValue: std::get throws on anything else, so a new alternative needs its own
// branch before that line.
void key_value(quorl::Ctx& ctx, RedisBrowser& b, const KeyDetail& d) {
    if (std::holds_alternative<EmptyValue>(d.value)) {
        quorl::EmptyStateOptions options;
        if (d.note) options.description = *d.note;
        // A note explains why there is no value to show, so the title says "Empty" only when there
        // is none.
        quorl::empty_state(ctx, d.note ? "Nothing to show" : "Empty", options);
        return;
    }
    if (const auto* text = std::get_if<TextValue>(&d.value)) {
        quorl::column(ctx, column_style());
        if (text->text.empty()) say(ctx, "An empty string.", 12, kMuted);
        else quorl::wrapped_label(ctx, text->text);
        if (d.note) say(ctx, *d.note, 12, kMuted);
        quorl::end_container(ctx);
        return;
    }
    if (const auto* hex = std::get_if<HexValue>(&d.value)) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string shown;
        for (std::size_t i = 0; i < hex->bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(hex->bytes[i]);
            // Sixteen bytes to a line: no separator before the first byte, a line break before
            // bytes 16, 32 and so on, and a space before the others.
            if (i) shown += i % 16 ? ' ' : '\n';
            shown += kDigits[c >> 4];
            shown += kDigits[c & 15];
        }
        quorl::column(ctx, column_style());
        quorl::wrapped_label(ctx, shown);
        if (d.note) say(ctx, *d.note, 12, kMuted);
        quorl::end_container(ctx);
        return;
    }
    const auto& rows = std::get<RowsValue>(d.value);
    std::pair<float, float> widths{90, 640};
    // The wide column is the first one for sorted sets and the second for the other kinds; a kind
    // not named here keeps 90 and 640.
    if (d.type.kind == KeyType::Kind::Zset) widths = {380, 140};
    else if (d.type.kind == KeyType::Kind::Hash) widths = {190, 560};
    else if (d.type.kind == KeyType::Kind::Stream) widths = {150, 600};
    const bool right = d.type.kind == KeyType::Kind::List || d.type.kind == KeyType::Kind::Set;
    const quorl::GridColumn columns[] = {{rows.titles.first, widths.first, static_cast<std::uint8_t>(right ? 2 : 0)},
                                         {rows.titles.second, widths.second, 0}};
    quorl::GridOptions grid;
    grid.height = 1;
    grid.height_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill) + 1;
    auto [first, end] = quorl::data_grid(ctx, "redis-rows", columns, static_cast<std::int32_t>(rows.rows.size()), grid);
    // Draws just the rows the grid reports as visible, with end exclusive, so a large value costs
    // no more per frame than a screenful.
    for (std::int32_t i = first; i < end; ++i) {
        quorl::grid_row(ctx, i);
        quorl::grid_cell_text(ctx, rows.rows[static_cast<std::size_t>(i)].first);
        quorl::grid_cell_text(ctx, rows.rows[static_cast<std::size_t>(i)].second);
    }
    quorl::grid_end(ctx, grid);
    quorl::row(ctx, row_style());
    say(ctx, d.note ? *d.note : "All " + number_text(rows.rows.size()) + " shown.", 12, kMuted);
    quorl::fill_spacer(ctx);
    // The spinner takes the button's place while a read is under way, so the same continuation is
    // not asked for twice. Without a continuation there is no more to load and neither shows.
    if (b.reading) quorl::spinner(ctx, 12, kMuted);
    else if (d.continuation && quorl::button(ctx, "Load more", std::nullopt)) read_more(b);
    quorl::end_container(ctx);
}

void key_pane(quorl::Ctx& ctx, RedisBrowser& b) {
    if (!b.selected) {
        quorl::EmptyStateOptions options;
        options.description = "Its value, TTL, encoding and size show here. Nothing on this screen changes a key.";
        quorl::empty_state(ctx, "Pick a key", options);
        return;
    }
    // A copy, because the calls at the end get this name while they may change b.selected.
    const std::string name = *b.selected;
    quorl::row(ctx, row_style());
    if (b.detail) {
        quorl::BadgeOptions badge;
        badge.tone = badge_tone(b.detail->type);
        quorl::badge(ctx, b.detail->type.name(), badge);
    }
    say(ctx, shown_bytes(name), 13);
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions copy, again, close;
    copy.tooltip = "Copy the key's name";
    again.tooltip = "Read the key again";
    close.tooltip = "Close the key";
    // Copies the name as the heading shows it, so a name that is not UTF-8 arrives with its \xNN
    // escapes.
    if (quorl::icon_button(ctx, glyph::file, copy)) quorl::copy_to_clipboard(ctx, shown_bytes(name));
    // These two results are only noted here; acting now could drop b.detail, which the rest of the
    // pane still draws from.
    const bool read_again = quorl::icon_button(ctx, glyph::restore, again);
    const bool close_it = quorl::icon_button(ctx, glyph::close, close);
    quorl::end_container(ctx);
    if (b.detail) {
        const KeyDetail& d = *b.detail;
        quorl::row(ctx, row_style(16));
        say(ctx, "TTL", 11.5f, kMuted);
        say(ctx, ttl_text(d.ttl_ms), 12);
        if (!d.encoding.empty()) {
            say(ctx, "Encoding", 11.5f, kMuted);
            say(ctx, d.encoding, 12);
        }
        if (d.size) {
            say(ctx, "Memory", 11.5f, kMuted);
            say(ctx, size_text(*d.size), 12);
        }
        if (const char* unit = length_unit(d.type.kind)) {
            say(ctx, "Length", 11.5f, kMuted);
            say(ctx, number_text(d.length) + " " + unit, 12);
        }
        quorl::end_container(ctx);
    }
    // An error wins over a value, a missing detail means the answer is still on its way, and only
    // then is there something to draw.
    if (b.read_error) {
        quorl::EmptyStateOptions options;
        options.icon = glyph::alert;
        options.description = *b.read_error;
        quorl::empty_state(ctx, "Reading the key failed", options);
    } else if (!b.detail) {
        placeholder_bars(ctx, {90, 60, 80, 40}, 14);
    } else {
        const KeyDetail detail = *b.detail;  // the buttons below may replace it
        key_value(ctx, b, detail);
    }
    if (read_again) read_key(b, name);
    // Comes after the re-read, so the key ends up closed if both were asked for in one frame.
    if (close_it) close_key(b);
}

void keys_tab(quorl::Ctx& ctx, RedisBrowser& b, Flags& flags) {
    quorl::SplitOptions split;
    split.min_first = 300;
    split.min_second = 320;
    quorl::begin_split(ctx, "redis-split", b.split, split);
    quorl::Style list = column_style();
    list.padding_right = kPaneGap;
    quorl::column(ctx, list);
    // The bar runs first: a rescan started there is already in b when the status line and the list
    // below it are drawn.
    scan_bar(ctx, b, flags);
    status_line(ctx, b);
    key_list(ctx, b);
    quorl::end_container(ctx);
    quorl::split_next(ctx);
    quorl::Style pane = column_style();
    pane.padding_left = kPaneGap;
    quorl::column(ctx, pane);
    key_pane(ctx, b);
    quorl::end_container(ctx);
    quorl::end_split(ctx);
}

// ---- Overview and Clients ---------------------------------------------------

std::string percent(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", value);
    return buffer;
}

// The change from the oldest to the newest point, in per cent; 0 until there
// are two points and the oldest is above 0.
float trend_percent(const std::deque<float>& points) {
    if (points.size() < 2 || points.front() <= 0) return 0;
    // From 200 to 250 gives 25, from 200 to 150 gives -25. The points between do not count.
    return (points.back() - points.front()) / points.front() * 100.0f;
}

// Shows placeholders until the first INFO report, then works out the figures anew in each frame.
// The one thing it changes in b is the switch to the Keys tab when a database is clicked.
void overview(quorl::Ctx& ctx, RedisBrowser& b) {
    quorl::column(ctx, column_style(12));
    if (!b.info) {
        placeholder_bars(ctx, {100, 100, 70, 70}, 60);
        quorl::end_container(ctx);
        return;
    }
    const ServerInfo& info = *b.info;
    std::uint64_t keys = 0;
    for (const KeyspaceEntry& entry : info.keyspace) keys += entry.keys;
    // Both counts become doubles before the addition, so the sum cannot wrap and the later
    // division keeps its fraction: 75 hits and 25 misses give 75.0%.
    const double lookups = static_cast<double>(info.hits) + static_cast<double>(info.misses);
    quorl::row(ctx, row_style(12));
    // One entry per card. The history member picks the points for the sparkline, and trend decides
    // whether their change in per cent is shown as well. Operations are clamped at 0 first, since
    // converting a negative double to unsigned is undefined, and lose their fraction.
    const struct {
        const char* label;
        std::string value;
        std::string_view icon;
        History history;
        bool trend;
    } stats[] = {
        {"Memory used", size_text(info.used_memory), glyph::drive, Memory, true},
        {"Operations / sec", number_text(static_cast<std::uint64_t>(std::max(0.0, info.ops_per_sec))), glyph::jump, Ops,
         false},
        {"Keys", number_text(keys), glyph::key, Keys, true},
        {"Hit rate", lookups > 0 ? percent(static_cast<double>(info.hits) / lookups * 100.0) : "–", glyph::approve,
         HitRate, false},
    };
    for (const auto& stat : stats) {
        const std::vector<float> points(b.history[stat.history].begin(), b.history[stat.history].end());
        quorl::StatCardOptions card;
        card.icon = stat.icon;
        card.sparkline = points;
        card.padding = {12.0f, 12.0f, 12.0f, 12.0f};
        if (stat.trend) card.delta = trend_percent(b.history[stat.history]);
        quorl::stat_card(ctx, stat.label, stat.value, card);
    }
    quorl::end_container(ctx);

    quorl::row(ctx, row_style(12));
    quorl::CardOptions card;
    card.padding = 12;
    card.gap = 6;
    quorl::card(ctx, card);
    say(ctx, "Memory", 14);
    // The same preference as in memory_bar_caption, limit before peak, so the bar and the caption
    // under it speak of one figure. Changing one means changing the other.
    const std::uint64_t of = info.max_memory ? info.max_memory : info.peak_memory;
    quorl::ProgressOptions bar;
    // With neither figure known the bar is empty and the division by zero is avoided. The min
    // keeps a use above the limit at a full bar; 512 MB used of 1 GB gives 0.5.
    quorl::progress_bar(ctx, of ? std::min(1.0f, static_cast<float>(info.used_memory) / static_cast<float>(of)) : 0.0f, bar);
    say(ctx, memory_bar_caption(info.max_memory, info.peak_memory), 11.5f, kMuted);
    fact(ctx, "Used", size_text(info.used_memory));
    fact(ctx, "Peak", size_text(info.peak_memory));
    fact(ctx, "Resident (RSS)", size_text(info.rss));
    fact(ctx, "Limit", info.max_memory ? size_text(info.max_memory) : "No limit");
    fact(ctx, "Eviction policy", info.eviction_policy.empty() ? "–" : info.eviction_policy);
    fact(ctx, "Evicted keys", number_text(info.evicted));
    const std::string word = fragmentation_word(info.fragmentation);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", info.fragmentation);
    // The word and the figure together, like "Fragmented  1.80"; a ratio without a word stands
    // alone.
    fact(ctx, "Fragmentation", word.empty() ? std::string(ratio) : word + "  " + ratio);
    quorl::end_container(ctx);

    quorl::card(ctx, card);
    say(ctx, "Server", 14);
    fact(ctx, "Version", info.version);
    fact(ctx, "Mode", info.mode.empty() ? "standalone" : info.mode);
    fact(ctx, "Role", info.role);
    fact(ctx, "Uptime", duration_text(info.uptime_s));
    fact(ctx, "Port", std::to_string(info.port));
    fact(ctx, "Clients", info.blocked ? number_text(info.clients) + " (" + number_text(info.blocked) + " blocked)"
                                      : number_text(info.clients));
    fact(ctx, "Commands run", number_text(info.commands));
    fact(ctx, "Cache hits", number_text(info.hits) + " (" + number_text(info.misses) + " misses)");
    fact(ctx, "Expired keys", number_text(info.expired));
    if (!info.system.empty()) fact(ctx, "System", info.system.size() > 30 ? info.system.substr(0, 30) + "…" : info.system);
    quorl::end_container(ctx);
    quorl::end_container(ctx);

    quorl::card(ctx, card);
    say(ctx, "Keyspace", 14);
    if (info.keyspace.empty()) {
        say(ctx, "No keys in any database yet.", 12, kMuted);
    } else {
        const quorl::GridColumn columns[] = {{"Database", 150, 0}, {"Keys", 110, 2}, {"With expiry", 120, 2}, {"Average TTL", 120, 2}};
        // Stays -1 when the open database has no entry in the keyspace, and then no row matches.
        std::int32_t current = -1;
        for (std::size_t i = 0; i < info.keyspace.size(); ++i)
            if (info.keyspace[i].database == b.database) current = static_cast<std::int32_t>(i);
        quorl::GridOptions grid;
        grid.row_height = 32;
        grid.current_row = &current;
        std::optional<std::int32_t> picked;
        auto [first, end] = quorl::data_grid(ctx, "redis-keyspace", columns, static_cast<std::int32_t>(info.keyspace.size()), grid);
        for (std::int32_t i = first; i < end; ++i) {
            const KeyspaceEntry& entry = info.keyspace[static_cast<std::size_t>(i)];
            if (quorl::grid_row(ctx, i)) picked = entry.database;
            quorl::grid_cell_text(ctx, "db" + std::to_string(entry.database));
            quorl::grid_cell_text(ctx, number_text(entry.keys));
            quorl::grid_cell_text(ctx, number_text(entry.expires));
            quorl::grid_cell_text(ctx, entry.expires ? ttl_text(entry.avg_ttl_ms) : "–");
        }
        quorl::grid_end(ctx, grid);
        say(ctx, "Click a database to browse its keys.", 12, kMuted);
        // The click is applied after the grid is closed. SelectDb goes into the outbox ahead of
        // what the next steps queue, and clicking the database already open only changes the tab.
        if (picked) {
            if (*picked != b.database) b.outbox.emplace_back(SelectDb{*picked});
            b.tab = 1;
            // Setting b.tab here bypasses the change check in redis_browser_view, which takes its
            // "before" value anew in the next frame. So the two things done on a tab change, the
            // Watch request and the first scan, are repeated here and must be kept in step with
            // that place.
            b.outbox.emplace_back(Watch{false});
            if (b.link_state.kind == ConnState::Kind::Connected && !b.scanned) rescan(b);
        }
    }
    quorl::end_container(ctx);
    quorl::end_container(ctx);
}

void clients_tab(quorl::Ctx& ctx, RedisBrowser& b) {
    quorl::column(ctx, column_style());
    // No list yet and an empty list are different: the first means still waiting, the second is an
    // answer.
    if (!b.clients) {
        placeholder_bars(ctx, {30, 71, 52, 33, 74, 55, 36, 77}, 14);
    } else if (b.clients->empty()) {
        quorl::EmptyStateOptions options;
        options.description = "Nothing is connected.";
        quorl::empty_state(ctx, "No clients", options);
    } else {
        const auto& clients = *b.clients;
        quorl::row(ctx, row_style());
        say(ctx, number_text(clients.size()) + " client" + (clients.size() == 1 ? "" : "s") + " connected", 13);
        quorl::fill_spacer(ctx);
        say(ctx, "Updates every second. Click a heading to sort.", 12, kMuted);
        quorl::end_container(ctx);
        const quorl::GridColumn columns[] = {{"Address", 180, 0, true}, {"Name", 150, 0, true}, {"User", 100, 0, true},
                                             {"DB", 60, 2, true},       {"Age", 90, 2, true},   {"Idle", 90, 2, true},
                                             {"Last command", 160, 0, true}, {"Flags", 80, 0, true}};
        // The grid changes this local copy through the pointer in its options. It has to live
        // until grid_end, after which it is written back to b.
        quorl::SortState sort{b.client_sort.column, b.client_sort.descending};
        quorl::GridOptions grid;
        grid.row_height = 32;
        grid.sort = &sort;
        grid.height = 1;
        grid.height_kind = static_cast<std::uint8_t>(quorl::SizeKind::Fill) + 1;
        // Maps a row on screen to a position in clients, so the records themselves are not moved.
        // It is built before the grid handles clicks, so a new sort order shows from the next
        // frame on.
        const std::vector<std::size_t> order = client_order(clients, b.client_sort);
        auto [first, end] = quorl::data_grid(ctx, "redis-clients", columns, static_cast<std::int32_t>(clients.size()), grid);
        for (std::int32_t i = first; i < end; ++i) {
            const ClientRow& c = clients[order[static_cast<std::size_t>(i)]];
            quorl::grid_row(ctx, i);
            quorl::grid_cell_text(ctx, c.address);
            quorl::grid_cell_text(ctx, c.name.empty() ? "–" : c.name);
            quorl::grid_cell_text(ctx, c.user);
            quorl::grid_cell_text(ctx, std::to_string(c.database));
            quorl::grid_cell_text(ctx, duration_text(c.age_s));
            quorl::grid_cell_text(ctx, duration_text(c.idle_s));
            quorl::grid_cell_text(ctx, c.command);
            quorl::grid_cell_text(ctx, c.flags);
        }
        quorl::grid_end(ctx, grid);
        b.client_sort = {sort.column, sort.descending};
    }
    quorl::end_container(ctx);
}

}  // namespace

// Draws one frame and then carries out what was asked for. Closing is not done here but returned
// to the caller in BrowserFrame.
BrowserFrame redis_browser_view(quorl::Ctx& ctx, RedisBrowser& b) {
    Flags flags;
    quorl::Style frame = column_style(10);
    frame.padding = kInnerMargin;
    quorl::column(ctx, frame);
    header(ctx, b, flags);
    if (b.link_state.failing()) {
        error_screen(ctx, b, flags);
    } else {
        static constexpr std::string_view kTabs[] = {"Overview", "Keys", "Clients"};
        // The tab strip writes the new choice straight into b.tab, so the old one is kept to
        // notice a change.
        const std::int32_t before = b.tab;
        quorl::tab_strip(ctx, "redis-tabs", kTabs, b.tab);
        if (b.tab != before) {
            // Watching is on only for the Clients tab, and leaving it for another tab turns it off
            // again.
            b.outbox.emplace_back(Watch{b.tab == 2});
            // The scan waits for the Keys tab to be opened and runs once; coming back to the tab
            // keeps the keys already found.
            if (b.tab == 1 && b.link_state.kind == ConnState::Kind::Connected && !b.scanned) rescan(b);
        }
        if (b.tab == 1) keys_tab(ctx, b, flags);
        else if (b.tab == 2) clients_tab(ctx, b);
        else overview(ctx, b);
    }
    quorl::end_container(ctx);
    // Checked after drawing, because scan_bar sets keyboard_taken while it is drawn.
    if (ctx.key_presses[quorl::kKeyEscape] && !flags.keyboard_taken) flags.close = true;
    if (flags.retry) reconnect(b);
    // Stays last, so that requests queued by the widgets and by the reconnect are there when it
    // runs and do not wait for another frame.
    flush_requests(b);
    return {flags.close};
}

}  // namespace redis
