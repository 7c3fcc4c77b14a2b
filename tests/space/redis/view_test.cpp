// The browser's frame in headless frames: its screens, the key list's
// states, the key pane's facts, the Overview and the Clients tab.
#include "space/redis/view.h"

#include <gtest/gtest.h>

#include "space/views/glyphs.h"
#include "tests/space/views/frames.h"

namespace redis {

namespace {

// Drives a RedisBrowser without a server: requests land in sent, and answers are fed in through
// apply_event with serial 1, the serial of the attached link. Both lambdas capture this, so a
// Browser must stay where it was built; in a copy or a moved one they would still point at the old
// object.
struct Browser {
    views::test::Frames frames;
    RedisBrowser b;
    std::vector<RedisRequest> sent;
    BrowserFrame last;

    explicit Browser(ConnState state = {ConnState::Kind::Connected, {}}) {
        Link link;
        link.serial = 1;
        link.send = [this](const RedisRequest& r) {
            sent.push_back(r);
            return true;
        };
        attach(b, std::move(link));
        apply_event(b, Event{1, LinkChanged{state, "127.0.0.1:6379"}});
        // Drops whatever attaching and the state change sent, so that the tests count from zero.
        sent.clear();
        frames.view = [this] {
            quorl::Style box;
            // A fixed size keeps painted positions repeatable for the tests that measure margins
            // or click beside a text.
            box.width = quorl::fixed(1000);
            box.height = quorl::fixed(780);
            quorl::open_node(frames.ctx, box);
            last = redis_browser_view(frames.ctx, b);
            quorl::end_container(frames.ctx);
        };
    }
    template <typename T>
    std::size_t count_sent() const {
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [](const RedisRequest& r) { return std::holds_alternative<T>(r); }));
    }
    // A filter must be set before this call, since rescan starts the scan that the batch answers.
    // The generation is read after rescan, so the batch belongs to the new scan, and the missing
    // cursor marks that scan as ended.
    void keys(std::vector<KeyRow> rows) {
        b.tab = 1;
        rescan(b);
        apply_event(b, Event{1, ScanBatch{b.scan_generation, std::move(rows), std::nullopt, 0}});
    }
};

// Each row has a size of 56, which the margin test looks for as 56 B, and by default a time to
// live of -1, which in Redis means no expiry.
KeyRow key(const char* name, KeyType::Kind kind = KeyType::Kind::String, std::int64_t ttl = -1) {
    return KeyRow{std::uint64_t{56}, name, KeyType{kind, {}}, ttl};
}

}  // namespace

TEST(RedisView, the_refused_reason_loses_the_os_error_and_its_full_stops) {
    // The full stop sits before the bracketed error, so it can be trimmed only once that part is
    // gone. Three stops at the end go just as one does.
    EXPECT_EQ(not_running_reason("Connection refused. (os error 111)"), "Connection refused");
    EXPECT_EQ(not_running_reason("no answer in time..."), "no answer in time");
    EXPECT_EQ(not_running_reason("plain"), "plain");
}

TEST(RedisView, fragmentation_words_by_ratio) {
    // A ratio of 0 gives no word, although it lies below the 0.9 that reads as Swapping.
    const std::pair<double, const char*> cases[] = {{0.9, "Swapping"}, {1.2, "Healthy"}, {1.6, "Fragmented"}, {0, ""}};
    for (const auto& [ratio, word] : cases) EXPECT_EQ(fragmentation_word(ratio), word) << ratio;
}

TEST(RedisView, each_failing_state_has_its_screen) {
    struct Case {
        ConnState state;
        const char* title;
        std::string text;
        bool try_again;
    };
    // NotSupported is the one state here without a Try again button, and its screen shows the
    // reason as it came. NotRunning puts the shortened reason in brackets after the address.
    const Case cases[] = {
        {{ConnState::Kind::NotRunning, "Connection refused. (os error 111)"}, "Redis is not running",
         "Nothing answers at 127.0.0.1:6379 (Connection refused). Start Redis (its compose service, or the server on this PC), "
         "or point REDIS_URL in the project's .env at the one that runs.",
         true},
        {{ConnState::Kind::LoginFailed, "This Redis asks for a password."}, "Redis wants a login",
         "This Redis asks for a password. Put it in REDIS_URL in the project's .env, like redis://:password@127.0.0.1:6379, then try again.",
         true},
        {{ConnState::Kind::NotSupported, "Too old."}, "This Redis can't be opened yet", "Too old.", false},
        {{ConnState::Kind::Disconnected, "Redis closed the connection."}, "The connection to Redis broke",
         "Redis closed the connection. Try again; if it keeps failing, check that Redis is still running.", true},
    };
    for (const Case& c : cases) {
        Browser view(c.state);
        view.frames.frames(2);
        EXPECT_TRUE(view.frames.shows(c.title)) << c.title;
        EXPECT_TRUE(view.frames.shows(c.text)) << c.text;
        EXPECT_EQ(view.frames.shows("Try again"), c.try_again) << c.title;
        EXPECT_TRUE(view.frames.shows("Retry")) << c.title;
        if (c.try_again) {
            ASSERT_TRUE(view.frames.click("Try again"));
            // The click moves the state to Connecting at once, before an answer is fed in, and
            // sends exactly one Connect.
            EXPECT_EQ(view.b.link_state.kind, ConnState::Kind::Connecting);
            EXPECT_EQ(view.count_sent<Connect>(), 1u);
        }
    }
}

TEST(RedisView, the_key_list_counts_and_says_when_nothing_is_there) {
    Browser one;
    one.keys({key("greeting")});
    one.frames.frames(2);
    EXPECT_TRUE(one.frames.shows("1 key"));
    EXPECT_TRUE(one.frames.shows("greeting"));

    Browser none;
    // No filter is set, so an empty result means an empty database and there is no filter to
    // clear.
    none.keys({});
    none.frames.frames(2);
    EXPECT_TRUE(none.frames.shows("No keys"));
    EXPECT_TRUE(none.frames.shows("This database is empty."));
    EXPECT_FALSE(none.frames.shows("Clear the filter"));
}

TEST(RedisView, clearing_a_filter_that_matches_nothing_scans_again) {
    Browser view;
    view.b.type_filter = 2;
    view.keys({});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("No key matches"));
    EXPECT_TRUE(view.frames.shows("Nothing in db0 matches that."));
    // Drops what keys() sent, so the one Scan counted below comes from the click.
    view.sent.clear();
    ASSERT_TRUE(view.frames.click("Clear the filter"));
    EXPECT_EQ(view.b.type_filter, 0);
    EXPECT_TRUE(view.b.pattern_input.empty());
    ASSERT_EQ(view.count_sent<Scan>(), 1u);
}

TEST(RedisView, the_status_line_says_how_far_an_unfinished_scan_has_come) {
    struct Case {
        std::string pattern;
        std::int32_t type_filter;
        std::size_t found;
        std::optional<std::string> cursor;
        std::uint64_t examined;
        bool scanning;
        std::string shown;
    };
    // A pattern or a type filter alone is enough for the wording "found in". The examined count is
    // capped at the total, so 60,000 examined shows as 50,009 of 50,009. Without a cursor the scan
    // has ended and just the number of keys is shown, even with 50,500 examined. With no filter
    // the listed count stands against the total, as in 33 of 50,009 keys.
    const std::vector<Case> cases = {
        {"user:1", 2, 33, "4096", 10000, false, "33 found in 10,000 of 50,009 keys"},
        {"user:1", 0, 0, "4096", 500, true, "0 found in 500 of 50,009 keys"},
        {"", 2, 7, "4096", 60000, false, "7 found in 50,009 of 50,009 keys"},
        {"user:1", 0, 1501, std::nullopt, 50500, false, "1,501 keys"},
        {"", 0, 33, "4096", 500, false, "33 of 50,009 keys"},
        {"", 0, 1, std::nullopt, 500, false, "1 key"},
        {"user", 0, 0, "0", 0, true, "Scanning…"},
    };
    for (const Case& c : cases) {
        RedisBrowser b;
        ServerInfo info;
        // The first number is the key count and the last the database number, here db0;
        // status_text takes its total from this entry.
        info.keyspace = {{50009, 0, 0, 0}};
        b.info = info;
        b.pattern = c.pattern;
        b.type_filter = c.type_filter;
        for (std::size_t i = 0; i < c.found; ++i) b.keys.push_back(key(("k" + std::to_string(i)).c_str()));
        b.cursor = c.cursor;
        b.examined = c.examined;
        b.scanning = c.scanning;
        EXPECT_EQ(status_text(b), c.shown) << c.pattern << " " << c.found;
    }
    // No ServerInfo is set here, so there is no total to measure against, and the 500 examined
    // keys are not mentioned.
    RedisBrowser unknown;
    unknown.pattern = "user";
    unknown.keys.push_back(key("user:1"));
    unknown.cursor = "12";
    unknown.examined = 500;
    EXPECT_EQ(status_text(unknown), "1 found so far") << "without the database's total";
}

TEST(RedisView, no_key_matches_only_once_the_scan_has_ended) {
    Browser view;
    view.b.type_filter = 2;
    view.b.tab = 1;
    rescan(view.b);
    // An empty batch with a cursor is ordinary in Redis: a SCAN step may return no match and still
    // have more to walk. No rows so far therefore does not yet mean that no key matches.
    apply_event(view.b, Event{1, ScanBatch{view.b.scan_generation, {}, std::string("512"), 0, 500}});
    view.frames.frames(2);
    EXPECT_FALSE(view.frames.shows("No key matches")) << "the scan has further to go";
    apply_event(view.b, Event{1, ScanBatch{view.b.scan_generation, {}, std::nullopt, 0, 500}});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("No key matches"));
}

TEST(RedisView, a_key_whose_name_is_not_text_is_listed_escaped_and_read_by_its_bytes) {
    Browser view;
    // Five bytes, of which 0xFF makes the name invalid UTF-8. The list paints 11 characters, with
    // each odd byte as an escape of four, but the request must carry the five raw bytes, or Redis
    // would look up a different key.
    const std::string raw("bin\xff\x01", 5);
    view.keys({KeyRow{std::uint64_t{56}, raw, KeyType{KeyType::Kind::String, {}}, -1}});
    view.frames.frames(2);
    ASSERT_TRUE(view.frames.shows("bin\\xff\\x01"));
    view.sent.clear();
    ASSERT_TRUE(view.frames.click("bin\\xff\\x01"));
    ASSERT_EQ(view.count_sent<ReadKey>(), 1u);
    for (const RedisRequest& r : view.sent)
        if (const auto* read = std::get_if<ReadKey>(&r)) {
            EXPECT_EQ(read->name, raw);
        }
}

TEST(RedisView, a_picked_key_shows_its_facts) {
    Browser view;
    view.keys({key("greeting"), key("events", KeyType::Kind::Stream)});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("Pick a key"));
    ASSERT_TRUE(view.frames.click("greeting"));
    ASSERT_EQ(view.b.selected, "greeting");
    KeyDetail detail;
    detail.name = "greeting";
    detail.length = 5;
    detail.encoding = "embstr";
    detail.value = TextValue{"hello", false};
    // The generation is read after the click, so this answer belongs to the read that the click
    // began.
    apply_event(view.b, Event{1, KeyRead{view.b.read_generation, false, detail}});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("No expiry"));
    EXPECT_TRUE(view.frames.shows("5 bytes"));
    EXPECT_TRUE(view.frames.shows("embstr"));
    EXPECT_TRUE(view.frames.shows("hello"));

    ASSERT_TRUE(view.frames.click("events"));
    detail.name = "events";
    // The type decides the unit of the length: 5 was shown as bytes for greeting, while 2 is shown
    // as entries for a stream.
    detail.type = KeyType{KeyType::Kind::Stream, {}};
    detail.length = 2;
    detail.value = RowsValue{{"ID", "Fields"}, {{"1-0", "kind=start"}, {"2-0", "kind=stop"}}};
    apply_event(view.b, Event{1, KeyRead{view.b.read_generation, false, detail}});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("2 entries"));
    EXPECT_TRUE(view.frames.shows("kind=stop"));
    EXPECT_TRUE(view.frames.shows("All 2 shown."));
}

// The words the frame drew in a colour of the surfaces they lie on.
std::vector<std::string> unreadable_texts(const quorl::Ctx& ctx) {
    const auto& palette = ctx.theme.palette;
    const quorl::Colour surfaces[] = {palette[quorl::kBg], palette[quorl::kSurface], palette[quorl::kRaised],
                                      palette[quorl::kSunken]};
    std::vector<std::string> found;
    // Each text is held against all four surface colours, not just the one beneath it, so a text
    // in one of them is reported wherever it lies.
    for (const quorl::Node& n : ctx.nodes) {
        if (!(n.flags & quorl::kTextNode) || n.text_length == 0 || n.text_colour == 0) continue;
        // Theme colours are resolved to real ones first, and both sides are compared at alpha 255,
        // so a half-transparent text in a surface's colour still counts as a match.
        const quorl::Colour colour = quorl::resolve_theme_colour(ctx, n.text_colour);
        for (quorl::Colour surface : surfaces)
            if (quorl::with_alpha(colour, 255) == quorl::with_alpha(surface, 255)) {
                found.emplace_back(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
                break;
            }
    }
    return found;
}

TEST(RedisView, every_text_is_drawn_in_a_colour_that_stands_out_from_its_surface) {
    Browser view;
    ServerInfo info;
    info.version = "7.2.4";
    info.used_memory = 2048;
    info.keyspace = {{3, 1, 5000, 0}};
    apply_event(view.b, Event{1, InfoArrived{info}});
    view.frames.frames(2);
    // These texts must be there before the colour check, since a frame without text would give an
    // empty list and pass.
    ASSERT_TRUE(view.frames.shows("Redis"));
    ASSERT_TRUE(view.frames.shows("127.0.0.1:6379"));
    ASSERT_TRUE(view.frames.shows("v7.2.4"));
    EXPECT_EQ(unreadable_texts(view.frames.ctx), std::vector<std::string>{}) << "on the Overview";

    view.keys({key("greeting")});
    view.frames.frames(2);
    ASSERT_TRUE(view.frames.click("greeting"));
    KeyDetail detail;
    detail.name = "greeting";
    detail.length = 5;
    detail.value = TextValue{"hello", false};
    apply_event(view.b, Event{1, KeyRead{view.b.read_generation, false, detail}});
    view.frames.frames(2);
    ASSERT_TRUE(view.frames.shows("5 bytes"));
    EXPECT_EQ(unreadable_texts(view.frames.ctx), std::vector<std::string>{}) << "on the Keys tab";
}

// The Overview's stat cards draw the history the browser keeps: memory and
// keys say how far they moved since its oldest point.
TEST(RedisView, the_overview_cards_show_each_figures_history_and_trend) {
    Browser view;
    // Three reports make up the history. The trend runs from the oldest: (300 - 200) / 200 is 50%,
    // whereas measured from the report just before it would be 20%.
    for (std::uint64_t keys : {200u, 250u, 300u}) {
        ServerInfo info;
        info.used_memory = 1'048'576;
        info.keyspace = {{keys, 0, 0, 0}};
        apply_event(view.b, Event{1, InfoArrived{info}});
    }
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("Keys"));
    EXPECT_TRUE(view.frames.shows("300"));
    EXPECT_TRUE(view.frames.shows("+50.0%")) << "keys went from 200 to 300";
    EXPECT_FALSE(view.frames.shows("+0.0%")) << "memory stood still: no trend";
    EXPECT_TRUE(view.frames.shows(std::string(views::glyph::key))) << "each card has its icon";
}

// Without a limit the bar is measured against the peak, and its caption
// says how much that is.
TEST(RedisView, the_memory_bar_names_the_figure_it_is_measured_against) {
    struct Case {
        std::uint64_t limit, peak;
        const char* caption;
    };
    // A limit wins over the peak: with both set the caption gives 1,073,741,824 bytes as 1.0 GB.
    // Without a limit the peak of 1,572,864 bytes is 1.5 times 1,048,576, so 1.5 MB. With neither,
    // the caption has no figure to name.
    const Case cases[] = {
        {0, 1'572'864, "of 1.5 MB peak"},
        {1'073'741'824, 1'572'864, "of 1.0 GB"},
        {0, 0, "no limit"},
    };
    for (const Case& c : cases) {
        Browser view;
        ServerInfo info;
        info.used_memory = 1'048'576;
        info.max_memory = c.limit;
        info.peak_memory = c.peak;
        apply_event(view.b, Event{1, InfoArrived{info}});
        view.frames.frames(2);
        EXPECT_TRUE(view.frames.shows(c.caption)) << c.caption;
        EXPECT_FALSE(view.frames.shows("of peak")) << c.caption;
    }
}

// The browser keeps the inner margins of the other panels: nothing it
// draws touches the panel's left border, nor the divider between the list
// and the key.
TEST(RedisView, its_texts_keep_clear_of_the_border_and_the_divider) {
    Browser view;
    view.keys({key("greeting")});
    view.frames.frames(2);
    ASSERT_TRUE(view.frames.click("greeting"));
    KeyDetail detail;
    detail.name = "greeting";
    detail.length = 5;
    detail.value = TextValue{"hello", false};
    apply_event(view.b, Event{1, KeyRead{view.b.read_generation, false, detail}});
    view.frames.frames(2);
    // Where each text was painted, as the screen shows it.
    auto node_of = [&](std::string_view text) -> const quorl::PaintedText* {
        // The result points into painted_texts, so it is to be used before another frame is drawn.
        for (const quorl::PaintedText& painted : view.frames.ctx.painted_texts)
            if (quorl::painted_text(view.frames.ctx, painted) == text) return &painted;
        return nullptr;
    };
    constexpr float kMargin = 12;
    const quorl::Rect field = quorl::rect_of(view.frames.ctx, quorl::id_from_label(view.frames.ctx, "redis-pattern"));
    ASSERT_GT(field.width, 0) << "the search field";
    EXPECT_GE(field.x, kMargin) << "the search field";
    for (std::string_view text : {"Redis", "1 key"}) {
        const quorl::PaintedText* n = node_of(text);
        ASSERT_NE(n, nullptr) << text;
        EXPECT_GE(n->x, kMargin) << text;
    }
    // The key list's facts end before the divider; the key's value starts
    // well after it.
    const quorl::PaintedText* facts = node_of("\xE2\x80\x93  56 B");
    const quorl::PaintedText* value = node_of("hello");
    ASSERT_NE(facts, nullptr);
    ASSERT_NE(value, nullptr);
    // The gap runs from the right edge of the facts to the left edge of the value and must leave
    // room for a margin on each side of the divider, 24 in all. The facts are an en dash, two
    // spaces and the size.
    EXPECT_GE(value->x - (facts->x + facts->width), 2 * kMargin);
}

TEST(RedisView, picking_the_browsed_database_only_opens_the_keys) {
    Browser view;
    ServerInfo info;
    // Database 0 holds 3 keys and database 1 holds one; the last field is the number seen in the
    // labels db0 and db1.
    info.keyspace = {{3, 0, 0, 0}, {1, 0, 0, 1}};
    apply_event(view.b, Event{1, InfoArrived{info}});
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("no limit"));
    EXPECT_TRUE(view.frames.shows("No limit"));
    ASSERT_TRUE(view.frames.click("db0"));
    EXPECT_EQ(view.b.tab, 1);
    // The browser is already on db0, so choosing it again must not send SelectDb, yet its keys
    // still have to be scanned.
    EXPECT_EQ(view.count_sent<SelectDb>(), 0u);
    EXPECT_EQ(view.count_sent<Scan>(), 1u);

    view.b.tab = 0;
    view.frames.frames(2);
    ASSERT_TRUE(view.frames.click("db1"));
    EXPECT_EQ(view.count_sent<SelectDb>(), 1u);
}

TEST(RedisView, the_clients_tab_counts_its_clients) {
    Browser view;
    view.b.tab = 2;
    view.b.clients = std::vector<ClientRow>{};
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("No clients"));
    ClientRow client;
    client.address = "127.0.0.1:5000";
    view.b.clients = std::vector<ClientRow>{client};
    view.frames.frames(2);
    EXPECT_TRUE(view.frames.shows("1 client connected"));
    EXPECT_TRUE(view.frames.shows("127.0.0.1:5000"));
}

TEST(RedisView, escape_closes_the_browser) {
    Browser view;
    view.frames.frames(1);
    EXPECT_FALSE(view.last.close);
    // The key press is put into the context before the frame is drawn, and last then holds that
    // frame's answer.
    view.frames.ctx.key_presses[quorl::kKeyEscape] = true;
    view.frames.frame();
    EXPECT_TRUE(view.last.close);
}

TEST(RedisView, escape_in_the_pattern_field_stays_in_the_browser) {
    Browser view;
    view.keys({key("greeting")});
    view.frames.frames(2);
    // The pattern field sits left of the type select.
    const auto select = view.frames.where("Any type");
    ASSERT_TRUE(select);
    view.frames.click_at(select->first - 100, select->second);
    // Without focus in the field Escape would close the browser, as in the test above, so the
    // click must have landed for the last check to mean anything.
    ASSERT_NE(view.frames.ctx.focused_id, 0u);
    view.frames.ctx.key_presses[quorl::kKeyEscape] = true;
    view.frames.frame();
    EXPECT_FALSE(view.last.close);
}

}  // namespace redis
