/*
 * Draws the App Manager column anew on each call and reports clicks as flags in the AppManagerCard
 * state or as entries in asks. app_manager_page works out which kinds of item are present, then
 * draws the header bar, the scrolling list and the cache server dialog. For each listed kind,
 * item_list draws a header, its rows and, when expanded, its packages, and then joins the rows
 * with connector lines. Containers and ids are stacks kept in ctx, so an opened row or column must
 * be ended and a pushed id popped in matching order.
 */
#include "space/services/manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "space/services/additem.h"
#include "space/services/treebranch.h"
#include "ui/ctx.h"
#include "ui/node.h"
#include "ui/scroll.h"
#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"

namespace services {

namespace {

constexpr std::uint32_t kIconGrip = 0xE0EB, kIconRedetect = 0xE145, kIconPackages = 0xE129, kIconSettings = 0xE154;
constexpr std::uint32_t kIconShown = 0xE070, kIconHidden = 0xE06D, kIconPlus = 0xE13D;
// kThreadIndent does two jobs: it indents the rows, and collect_thread_rows recognises them by
// exactly this left padding. Another direct child of the list with the same padding would get a
// connector too.
constexpr float kHeaderHeight = 44, kKindRowHeight = 36, kInfoRowHeight = 44, kThreadIndent = 24;

std::string glyph(std::uint32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

bool pointer_in(const quorl::Ctx& ctx, const quorl::Rect& r) {
    // A rectangle without width holds nothing. The right and bottom edges are left out, so of two
    // rows that touch only one can contain the pointer.
    return r.width > 0 && ctx.mouse_x >= r.x && ctx.mouse_x < r.x + r.width && ctx.mouse_y >= r.y &&
           ctx.mouse_y < r.y + r.height;
}

void header(quorl::Ctx& ctx, const ManagerInputs& in, std::span<const MenuEntry> entries, AppManagerCard& state,
            ManagerAsks& asks) {
    quorl::Style bar;
    bar.width = quorl::fill();
    bar.height = quorl::fixed(kHeaderHeight);
    bar.padding_x = 8;
    bar.gap = 4;  // the title and the summary fit a column of the default window's width
    bar.align = quorl::Align::Center;
    quorl::row(ctx, bar);
    quorl::push_label_id(ctx, "processes");
    quorl::ButtonOptions grip;
    grip.tooltip = "Drag onto another column to swap their places";
    grip.variant = quorl::kButtonGhost;
    grip.size = quorl::kSizeSmall;  // the title keeps its room in a narrow column
    quorl::icon_button(ctx, glyph(kIconGrip), grip);
    // Makes the button just drawn the drag handle, so no other interactive widget may come between
    // the two calls.
    quorl::drag_source(ctx, ctx.last_interactive_id, "processes", "App Manager");
    quorl::pop_id(ctx);
    // A column narrower than the default window's cuts the title and the
    // summary with an ellipsis; the pointer over one shows its whole text.
    const std::int32_t title = quorl::text(ctx, "App Manager", 1, 13, quorl::theme_marker(5), false);
    quorl::tooltip_when_cut(ctx, quorl::id_from_label(ctx, "manager-title"), title, std::nullopt);
    if (in.show_summary) {
        // The width selects the narrow form of the summary only when it is above zero; zero does
        // not count as narrow.
        const RunSummary summary = run_summary(*in.store, in.width > 0 && in.width < kNarrowColumn);
        if (summary.running || summary.failed > 0) {
            quorl::BadgeOptions tone;
            // A failure outranks running services: with two running and one failed the badge has
            // the danger tone.
            tone.tone = summary.failed > 0 ? quorl::kToneDanger : quorl::kToneSuccess;
            quorl::badge(ctx, summary.text, tone);
        } else {
            const std::int32_t said = quorl::text(ctx, summary.text, 0, 12, quorl::theme_marker(7), false);
            quorl::tooltip_when_cut(ctx, quorl::id_from_label(ctx, "manager-summary"), said, std::nullopt);
        }
    }
    quorl::fill_spacer(ctx);
    quorl::ButtonOptions redetect;
    redetect.tooltip = "Detect the dev commands again from the project's files";
    redetect.variant = quorl::kButtonGhost;
    if (quorl::icon_button(ctx, glyph(kIconRedetect), redetect)) asks.emplace_back(std::in_place_type<FindWhatRuns>, true);
    add_item_menu(ctx, entries, state, asks);
    quorl::end_container(ctx);
}

// What was pressed in one kind's header during this call. The header only reports; item_list
// applies the answers once it is drawn.
struct KindAnswer {
    bool plus = false;
    bool toggle = false;
    bool header = false;  // the header itself was clicked
};

KindAnswer kind_header(quorl::Ctx& ctx, const ManagerInputs& in, ItemKind kind, bool detected, std::size_t packages,
                       bool expanded, std::size_t entry_count) {
    const ItemKindInfo& info = item_kind_info(kind);
    KindAnswer answer;
    quorl::push_label_id(ctx, info.word);
    quorl::Style row;
    row.label = "item";
    row.width = quorl::fill();
    row.height = quorl::fixed(kKindRowHeight);
    row.padding_x = 12;
    row.gap = 8;
    row.align = quorl::Align::Center;
    // Carries the same label as the row opened below and is taken under the same pushed word, so
    // the click test, the hover test and the tooltip all speak of that row.
    const std::uint32_t id = quorl::id_from_label(ctx, "item");
    // Asked before the row is opened in this call, so the rectangle can only come from an earlier
    // layout.
    const bool hovered = pointer_in(ctx, quorl::rect_of(ctx, id));
    // The Database header opens the Database card, the API header the API bench.
    if (kind == ItemKind::Database || kind == ItemKind::Api) answer.header = quorl::interact(ctx, id, 0).clicked;
    quorl::row(ctx, row);
    // The Database and API headers take the pointer: their rows are hit targets.
    if (kind == ItemKind::Database || kind == ItemKind::Api) quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::text(ctx, glyph(info.icon), 4, 16, quorl::theme_marker(5), false);
    quorl::text(ctx, info.name, 1, 13, quorl::theme_marker(5), false);
    // The count is left out while a scan of the routes is under way, and when there are none.
    if (kind == ItemKind::Api && in.scan && in.scan->routes && !in.scan->routes->empty() && !in.routes_scanning) {
        quorl::BadgeOptions count;
        quorl::badge(ctx, thousands(in.scan->routes->size()), count);
    }
    quorl::fill_spacer(ctx);
    if (packages > 0) {
        const std::string tooltip = package_count_text(packages) + ": " + (expanded ? "hide" : "show") +
                                    " the packages " + std::string(info.name) + " uses";
        quorl::ButtonOptions toggle;
        toggle.variant = quorl::kButtonGhost;
        toggle.tooltip = tooltip;
        const std::string lead = glyph(kIconPackages), trail = glyph(expanded ? kIconShown : kIconHidden);
        toggle.trailing_icon = trail;
        answer.toggle = quorl::button(ctx, thousands(packages), std::string_view(lead), toggle);
    }
    // Database's "+" adds the program's own Postgres.
    if (info.plus) {
        // The "+" shows under the pointer, or at all times while the kind has no entries yet.
        if (hovered || entry_count == 0) {
            quorl::ButtonOptions plus;
            plus.variant = quorl::kButtonGhost;
            const std::string tooltip =
                kind == ItemKind::Database ? std::string(kDatabasePlusTooltip) : "Add to " + std::string(info.name);
            plus.tooltip = tooltip;
            answer.plus = quorl::icon_button(ctx, glyph(kIconPlus), plus);
        } else {
            // Keeps room where the button would be, so the row's contents do not shift when the
            // pointer enters or leaves.
            quorl::spacer(ctx, 28);
        }
    }
    quorl::end_container(ctx);
    std::string tip(info.description);
    // item_list draws a kind that is detected or added, so one that is not detected is here
    // because it was added. The joined text brings its own full stop, so a description must not
    // end in one.
    if (!detected) tip += ". Added here: nothing for it is in the project yet";
    quorl::tooltip_for(ctx, id, tip);
    quorl::pop_id(ctx);
    return answer;
}

// A row under a kind's header, indented past the tree's line.
void open_thread(quorl::Ctx& ctx) {
    quorl::Style thread;
    thread.label = "thread";
    thread.width = quorl::fill();
    // The row is left open for the caller to fill and end, as info_row and package_rows do with
    // their last end_container.
    thread.padding_left = kThreadIndent;
    quorl::row(ctx, thread);
}

// The thread rows drawn under the list container since node `from`, in
// order: its own rows, and each row of a column of rows (the services').
struct ThreadRow {
    std::int32_t node = -1;
    std::int32_t column = -1;  // the column whose left edge the line runs along, if any
};
void collect_thread_rows(const quorl::Ctx& ctx, std::size_t from, std::vector<ThreadRow>& rows) {
    const std::int32_t list = ctx.parent_stack.back();
    // Only direct children of the list count; nodes nested deeper have another parent. If a
    // services column holding B and C is drawn first and an own row A after it, the result is (B,
    // column), (C, column), (A, -1).
    for (std::size_t i = from; i < ctx.nodes.size(); ++i) {
        const quorl::Node& node = ctx.nodes[i];
        if (node.parent != list) continue;
        const auto index = static_cast<std::int32_t>(i);
        // A thread row is one indented past the line; the pack's offer is not.
        if (node.padding[3] != kThreadIndent) continue;
        if (node.direction == quorl::Direction::Column) {
            // The column itself is no row: each of its children is one, and a column without
            // children adds nothing.
            for (std::int32_t child = node.first_child; child >= 0; child = ctx.nodes[std::size_t(child)].next_sibling)
                rows.push_back({child, index});
        } else {
            rows.push_back({index, -1});
        }
    }
}

// Each thread row of a kind gets its connector; the last ends the line.
void connect_thread_rows(quorl::Ctx& ctx, const std::vector<ThreadRow>& rows) {
    std::vector<std::int32_t> column_children;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // First and last are judged over all rows of the kind, not per column, so the line runs on
        // from the services into the rows below them.
        const bool first = i == 0, last = i + 1 == rows.size();
        if (rows[i].column < 0) {
            quorl::set_paint(ctx, rows[i].node, paint_tree_branch(first, last));
            continue;
        }
        // A column's rows are drawn by another view: the column paints their
        // branches, along its own left edge, under them.
        if (i + 1 < rows.size() && rows[i + 1].column == rows[i].column) continue;
        // Reached only at a column's last row, so its paint is set once. With (B, column), (C,
        // column), (A, -1) this happens at i = 1: start goes back to 0, B is marked first, and C
        // is not marked last because A ends the line.
        std::size_t start = i;
        while (start > 0 && rows[start - 1].column == rows[i].column) --start;
        std::vector<std::pair<std::int32_t, std::pair<bool, bool>>> children;
        for (std::size_t j = start; j <= i; ++j) children.push_back({rows[j].node, {j == 0, j + 1 == rows.size()}});
        // The children are captured by value because this vector ends with the loop pass, while
        // the paint function is kept on the column.
        quorl::set_paint(ctx, rows[i].column, [children](quorl::Ctx& c, std::int32_t column) {
            const quorl::Rect edge = quorl::node_rect(c, column);
            for (const auto& [child, place] : children) {
                quorl::Rect row = quorl::node_rect(c, child);
                // Widens the row leftwards to the column's edge. With edge.x 100, row.x 124 and
                // width 200 it becomes x 100, width 224. The width has to be changed first, as it
                // needs the old x.
                row.width += row.x - edge.x;
                row.x = edge.x;
                draw_tree_branch(c, row, place.first, place.second);
            }
        });
    }
}

// True when the row was clicked; only a row that `answers` takes clicks.
// With `settings`, the row ends in a settings button with that tooltip,
// whose press is told there.
bool info_row(quorl::Ctx& ctx, std::string_view id_word, std::uint32_t icon, std::string_view title,
              std::string_view detail, std::string_view tooltip, bool answers = false,
              std::string_view settings_tooltip = {}, bool* settings = nullptr) {
    open_thread(ctx);
    quorl::push_label_id(ctx, id_word);
    quorl::Style row;
    row.label = "info-row";
    row.width = quorl::fill();
    row.height = quorl::fixed(kInfoRowHeight);
    row.padding = 8;
    row.gap = 8;
    row.align = quorl::Align::Center;
    const std::uint32_t id = quorl::id_from_label(ctx, "info-row");
    // The short circuit leaves a row that does not answer without any click test, so it always
    // returns false.
    const bool clicked = answers && quorl::interact(ctx, id, 0).clicked;
    quorl::row(ctx, row);
    // The back of parent_stack is the row just opened; after the tile is opened it would be the
    // tile.
    if (answers) quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;
    quorl::Style tile;
    tile.width = quorl::fixed(28);
    tile.height = quorl::fixed(28);
    tile.border_width = 1;
    tile.border_colour = quorl::theme_marker(9);
    tile.corner_radius = 7;
    tile.background = quorl::theme_marker(4);
    tile.align = quorl::Align::Center;
    tile.justify = quorl::Justify::Center;
    quorl::row(ctx, tile);
    quorl::text(ctx, glyph(icon), 4, 14, quorl::theme_marker(6), false);
    quorl::end_container(ctx);
    quorl::Style words;
    words.width = quorl::fill();
    words.gap = 2;
    quorl::column(ctx, words);
    quorl::text(ctx, title, 1, 13, quorl::theme_marker(5), false);
    if (!detail.empty()) quorl::text(ctx, detail, 0, 12, quorl::theme_marker(7), false);
    quorl::end_container(ctx);
    // A null pointer means no button. Otherwise the caller's flag is written each time the row is
    // drawn, pressed or not.
    if (settings) {
        quorl::ButtonOptions button;
        button.variant = quorl::kButtonGhost;
        button.tooltip = settings_tooltip;
        *settings = quorl::icon_button(ctx, glyph(kIconSettings), button);
    }
    quorl::end_container(ctx);
    quorl::tooltip_for(ctx, id, tooltip);
    quorl::pop_id(ctx);
    // Ends the indented row from open_thread; the end_container before the id was popped closed
    // the info row inside it.
    quorl::end_container(ctx);
    return clicked;
}

// The parts "a" and "b" give "a · b". No parts give an empty text, for which info_row leaves out
// its second line of words.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += " · ";
        text += part;
    }
    return text;
}

// The word serves as the row's id, not as its shown name. The list must follow the order of the
// enum; the remainder keeps the index inside the four words, so a number 4 would come back to the
// first.
std::string_view database_word(scan::DatabaseKind kind) {
    constexpr std::string_view words[] = {"postgres", "mysql", "sqlite", "mongodb"};
    return words[static_cast<std::size_t>(kind) % 4];
}

// bucket holds positions in packages, so it must have been grouped from this very list.
void package_rows(quorl::Ctx& ctx, const std::vector<PackageRef>& packages, const std::vector<std::size_t>& bucket) {
    for (std::size_t i = 0; i < bucket.size(); ++i) {
        const PackageRef& package = packages[bucket[i]];
        // The rows all carry the label "package", so the position is what tells their ids apart.
        quorl::push_id(ctx, static_cast<std::uint32_t>(i));
        open_thread(ctx);
        quorl::Style row;
        row.label = "package";
        row.width = quorl::fill();
        row.padding = 6;
        row.gap = 8;
        quorl::row(ctx, row);
        quorl::text(ctx, package.name, 0, 12, quorl::theme_marker(5), false);
        quorl::fill_spacer(ctx);
        quorl::text(ctx, package.version, 3, 12, quorl::theme_marker(7), false);
        quorl::end_container(ctx);
        quorl::end_container(ctx);
        quorl::pop_id(ctx);
    }
}

// One cache server the user added. It runs in the Linux pack, so its row
// says what the pack still needs, and a click does that, or, once the pack
// is ready, opens the server's keys.
void cache_server_row(quorl::Ctx& ctx, const CacheEntry& cache, std::size_t index, const PackInputs& pack,
                      AppManagerCard& state) {
    const std::string name(cache_display_name(cache.kind));
    const std::string port = std::to_string(cache.port ? *cache.port : default_cache_port(cache.kind));
    const std::string needs = name + " needs the tessaloo Linux pack on Windows";
    std::string_view status;
    std::string hint;
    // Until the pack is ready, the row takes clicks only where the pack is available. Once it is
    // ready the kind decides instead, and a Memcached row takes none because there is no key view
    // to open for it.
    bool answers = pack.available;
    if (pack.ready) {
        status = kCacheAdded;
        hint = name + " on port " + port;
        answers = cache.kind != CacheKind::Memcached;
    } else if (pack.virtualization_off) {
        status = kCacheNoVirtualization;
        hint = needs + ". Click to turn on virtualization";
    } else {
        status = kCacheNeedsPack;
        hint = needs + (pack.available ? ". Click to set it up" : ". The Linux pack is only available on Windows.");
    }
    bool settings = false;
    const bool clicked = info_row(ctx, "added-" + std::to_string(index), item_kind_info(ItemKind::Caching).icon, name,
                                  status, hint, answers, "The tessaloo Linux pack: its settings, or remove it from this PC",
                                  pack.ready ? &settings : nullptr);
    // The button sits inside a row that may be clickable itself. Returning here keeps one press
    // from asking for the settings and also for what the row opens.
    if (settings) {
        state.pack_asked = PackAsked{PackChoice::Settings, name};
        return;
    }
    if (!clicked) return;
    // No test for Memcached is needed here: with the pack ready its row does not answer, so
    // clicked was false.
    if (pack.ready) state.redis_asked = true;
    else state.pack_asked = PackAsked{pack.virtualization_off ? PackChoice::TurnOnVirtualization : PackChoice::SetUp, name};
}

// Draws the kind's rows; the id of a service whose row asked to go.
std::optional<std::uint64_t> kind_rows(quorl::Ctx& ctx, const ManagerInputs& in, ItemKind kind,
                                       std::optional<RowsOf> service_rows, AppManagerCard& state) {
    // Set by the service rows alone; the rows for databases and caches report through state or do
    // nothing.
    std::optional<std::uint64_t> remove;
    const ServicesStore& store = *in.store;
    // The rows draw their services in the store's order.
    if (service_rows && in.service_rows) {
        quorl::Style rows;
        rows.label = "thread";
        rows.width = quorl::fill();
        rows.padding_left = kThreadIndent;
        quorl::column(ctx, rows);
        remove = in.service_rows(ctx, *service_rows);
        quorl::end_container(ctx);
    }
    if (kind == ItemKind::Database) {
        // Without a scan there are no found databases to list; the service rows above do not
        // depend on it.
        if (in.scan)
            for (const scan::DatabaseUse* db : listed_database_uses(*in.scan, store)) {
                const std::string name(database_name(db->kind));
                const std::string tooltip = db->kind == scan::DatabaseKind::Postgres
                                                ? "Found in the project's files"
                                                : name + " was found in the project's files. tessaloo's DB editor opens Postgres only";
                info_row(ctx, database_word(db->kind), item_kind_info(ItemKind::Database).icon, name, joined(db->from),
                         tooltip);
            }
    }
    if (kind == ItemKind::Caching && in.scan) {
        std::size_t n = 0;
        for (const scan::Cache* cache : listed_cache_uses(*in.scan)) {
            // A project can list several caches under the same "cache" word, so a running number
            // keeps their ids apart.
            quorl::push_id(ctx, static_cast<std::uint32_t>(n++));
            // Redis and Valkey rows open the key store browser.
            const bool browsable = cache->kind != scan::CacheKind::Memcached;
            std::string tooltip = cache_row_tooltip(*cache);
            if (browsable) tooltip += ". Click to browse its keys";
            if (info_row(ctx, "cache", item_kind_info(ItemKind::Caching).icon, cache_display_name(cache->kind),
                         joined(cache->from), tooltip, browsable))
                state.redis_asked = true;
            quorl::pop_id(ctx);
        }
    }
    // Added servers come from the store, so they are listed even when there is no scan. Their
    // place in the store is part of the row's id.
    if (kind == ItemKind::Caching)
        for (std::size_t i = 0; i < store.caches.size(); ++i) cache_server_row(ctx, store.caches[i], i, in.pack, state);
    return remove;
}

// What needs the pack: the added cache servers while it is not ready.
std::string pack_needs(const ServicesStore& store, bool ready) {
    // Each name is kept once, so two servers of one kind are named a single time. A ready pack
    // leaves the list empty, and with it the returned text.
    std::vector<std::string_view> names;
    if (!ready)
        for (const CacheEntry& cache : store.caches)
            if (std::ranges::find(names, cache_display_name(cache.kind)) == names.end())
                names.push_back(cache_display_name(cache.kind));
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names A, B and C become "A, B and C": the second gets a comma before it, and the
        // third, being last, gets "and".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

void offer_pack(quorl::Ctx& ctx, const ManagerInputs& in, AppManagerCard& state) {
    const std::string names = pack_needs(*in.store, in.pack.ready);
    // Empty when the pack is ready or no cache server was added; nothing is offered then.
    if (names.empty()) return;
    if (auto choice = pack_offer(ctx, names, in.pack.virtualization_off, in.pack.available))
        state.pack_asked = PackAsked{*choice, names};
}

void item_list(quorl::Ctx& ctx, const ManagerInputs& in, const ItemFlags& detected, const ItemBuckets* buckets,
               AppManagerCard& state, ManagerAsks& asks) {
    const ServicesStore& store = *in.store;
    // The set-up offer takes the place of the whole list, so nothing below is drawn while it
    // stands.
    if (in.offer_set_up) {
        if (auto answer = empty_folder_offer(ctx)) state.empty_folder_asked = *answer;
        return;
    }
    auto added = [&](ItemKind kind) { return std::ranges::find(store.items, kind) != store.items.end(); };
    // The packages no kind claimed sit in a bucket of their own, beside those of the kinds.
    // Without buckets the count is zero.
    const std::size_t left_over = buckets ? (*buckets)[kNoKindBucket].size() : 0;
    // Unclaimed packages alone are enough to avoid the empty state, since they still get their row
    // at the end.
    bool any = left_over > 0;
    for (std::size_t k = 0; k < kItemKinds; ++k) any = any || detected[k] || added(item_kind_at(k));
    if (!any) {
        quorl::EmptyStateOptions empty;
        const std::string icon = glyph(kIconPackages);
        empty.icon = icon;
        empty.description = "Nothing was found in this project yet. Add what it needs with + above.";
        quorl::empty_state(ctx, "No items yet", empty);
        return;
    }
    // Collected while the kinds are drawn and turned into one request after the list; a later
    // kind's answer would replace an earlier one.
    std::optional<std::uint64_t> remove;
    // A Postgres's rows go under Database, the other services' under App;
    // where one of the two is not listed, its rows join the other.
    const std::size_t site = static_cast<std::size_t>(ItemKind::Site);
    const std::size_t database = static_cast<std::size_t>(ItemKind::Database);
    const bool app_listed = detected[site] || added(ItemKind::Site);
    const bool database_listed = detected[database] || added(ItemKind::Database);
    const ItemKind others_kind = app_listed ? ItemKind::Site : ItemKind::Database;
    const ItemKind postgres_kind = database_listed || !app_listed ? ItemKind::Database : ItemKind::Site;
    // With both kinds listed, App gets the others and Database the Postgres rows. With only one
    // listed, both choices fall on it and it gets all rows. With neither, both fall on Database,
    // which the loop skips, so no service rows are drawn.
    auto rows_under = [&](ItemKind kind) -> std::optional<RowsOf> {
        if (kind == others_kind && kind == postgres_kind) return RowsOf::All;
        if (kind == others_kind) return RowsOf::Others;
        if (kind == postgres_kind) return RowsOf::Postgres;
        return std::nullopt;
    };
    for (std::size_t k = 0; k < kItemKinds; ++k) {
        const ItemKind kind = item_kind_at(k);
        if (!detected[k] && !added(kind)) continue;
        const std::size_t packages = buckets ? (*buckets)[k].size() : 0;
        const KindAnswer answer =
            kind_header(ctx, in, kind, detected[k], packages, state.expanded[k], item_count(kind, store, in.scan));
        // Flipped before the package rows are reached, so they appear or vanish in this same call,
        // while the header just drawn still shows the former state.
        if (answer.toggle) state.expanded[k] = !state.expanded[k];
        if (answer.plus) plus_on_kind(kind, state, asks);
        if (answer.header && kind == ItemKind::Database) state.database_card_asked = true;
        if (answer.header && kind == ItemKind::Api) state.bench_asked = true;
        quorl::push_label_id(ctx, item_kind_info(kind).word);
        // Noted after the header is drawn, so the header is not among the nodes searched for
        // thread rows.
        const std::size_t rows_from = ctx.nodes.size();
        if (std::optional<std::uint64_t> asked = kind_rows(ctx, in, kind, rows_under(kind), state)) remove = asked;
        if (kind == ItemKind::Caching) offer_pack(ctx, in, state);
        if (state.expanded[k] && packages > 0) package_rows(ctx, *in.packages, (*buckets)[k]);
        // Has to wait until services, finds and packages are all drawn, as only then is it known
        // which row is last and ends the line.
        std::vector<ThreadRow> threads;
        collect_thread_rows(ctx, rows_from, threads);
        connect_thread_rows(ctx, threads);
        quorl::pop_id(ctx);
    }
    if (left_over > 0) {
        quorl::push_label_id(ctx, "deps");
        quorl::Style row;
        row.label = "nav-row";
        row.width = quorl::fill();
        row.height = quorl::fixed(kInfoRowHeight);
        row.padding = 8;
        row.gap = 8;
        row.align = quorl::Align::Center;
        const std::uint32_t id = quorl::id_from_label(ctx, "nav-row");
        quorl::row(ctx, row);
        quorl::node_at(ctx, ctx.parent_stack.back()).flags |= quorl::kClick;  // it opens the Dependencies view
        quorl::text(ctx, glyph(kIconPackages), 4, 16, quorl::theme_marker(6), false);
        quorl::text(ctx, "Package Manager", 0, 13, quorl::theme_marker(6), false);
        quorl::fill_spacer(ctx);
        quorl::badge(ctx, thousands(left_over), {});
        quorl::end_container(ctx);
        quorl::tooltip_for(ctx, id,
                           "The packages no item above uses (helpers, tooling, tests). Every dependency is listed there too");
        if (quorl::interact(ctx, id, 0).clicked) state.packages_asked = true;
        quorl::pop_id(ctx);
    }
    // Added after the drawing loop, so at most one service is asked to go per call.
    if (remove) asks.emplace_back(std::in_place_type<StopServiceRow>, *remove, true);
}

}  // namespace

void app_manager_page(quorl::Ctx& ctx, const ManagerInputs& in, AppManagerCard& state, ManagerAsks& asks) {
    // Everything below dereferences the store, so without one the page draws nothing and asks for
    // nothing.
    if (!in.store) return;
    // Owns the grouping when the caller brought none. buckets may point into it, so it has to
    // outlive item_list.
    std::optional<ItemBuckets> sorted;
    const ItemBuckets* buckets = in.packages ? in.buckets : nullptr;
    // Buckets are positions in the package list, so they are ignored when there is no list. With a
    // list but no buckets the grouping is made here, again on each call.
    if (in.packages && !buckets) buckets = &sorted.emplace(group_dependencies_by_item(*in.packages));
    // Worked out once and used for both the add menu and the list, so the two agree on what is
    // detected.
    const ItemFlags detected = item_presence(*in.store, in.scan, in.platforms, buckets);
    const std::vector<MenuEntry> entries = menu_entries(detected, in.store->items);

    quorl::Style page;
    page.width = quorl::fill();
    page.height = quorl::fill();
    quorl::column(ctx, page);
    header(ctx, in, entries, state, asks);
    quorl::Style rule;
    rule.width = quorl::fill();
    rule.height = quorl::fixed(1);
    rule.background = quorl::theme_marker(9);
    quorl::open_node(ctx, rule);
    quorl::end_container(ctx);
    quorl::ScrollAreaOptions scroll;
    scroll.id_label = "app-manager";
    scroll.width = 1;
    scroll.width_kind = 1;
    scroll.padding = 4;
    scroll.gap = 2;
    quorl::scroll_area(ctx, scroll);
    item_list(ctx, in, detected, buckets, state, asks);
    quorl::end_container(ctx);
    quorl::end_container(ctx);
    // Drawn after the scroll area and the page are ended, so the dialog is not a child of either.
    add_cache_server_dialog(ctx, state, asks);
}

}  // namespace services
