/*
 * Covers the dependency list from its filters and labels up to the drawn sheet and the requests it
 * raises. The sheet tests run the view through Frames: they fill DepsViewInputs, draw some frames,
 * look for texts among the nodes and click them, then read the filter byte and the request list.
 * The view reports clicks as requests, while handle_request and apply_event change DepsState, and
 * the next frame shows the result. Much hangs on two conditions: whether a state is given at all,
 * and whether its check says the advisory service answered.
 */
#include "space/deps/view.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "render/builtin.h"
#include "space/deps/feature.h"
#include "tests/core/temp_folder.h"

using deps::DepsFilter;

TEST(DependencyFilters, pick_entries_by_use_newer_releases_and_known_issues) {
    const std::vector<deps::Declared> declared = {
        {"npm", "React-DOM", "^18.2.0", "web/package.json", false, false},
        {"npm", "left-pad", "1.2.0", "package.json", false, true},
        {"npm", "eslint", "^8.0.0", "package.json", true, true},
        {"pypi", "flask", "==3.0", "api/requirements.txt", false, true},
    };
    deps::UpdatesState unchecked;
    deps::UpdatesState checked;
    checked.check = deps::DepsCheck{{{"npm", "React-DOM", "^18.2.0", "18.2.0", {}},
                                     {"npm", "left-pad", "1.2.0", "1.3.0", {{"GHSA-1", "", "1.2.5", deps::Severity::High}}},
                                     {"pypi", "flask", "==2.9", "3.1", {{"PYSEC-1", "", "", deps::Severity::Low}}}},
                                    1,
                                    0,
                                    true};
    using Kept = std::vector<std::size_t>;
    // The expected values are indexes into declared, in its order. flask at 3.0 is still behind
    // 3.1, so it stays Outdated even though its advisories no longer count. Without a check both
    // Outdated and Vulnerable are empty, since nothing is known yet.
    const struct {
        DepsFilter filter;
        const deps::UpdatesState* state;
        Kept want;
    } cases[] = {
        {DepsFilter::Other, &unchecked, Kept{1, 3}},
        {DepsFilter::DevTools, &unchecked, Kept{2}},
        {DepsFilter::All, &unchecked, Kept{0, 1, 2, 3}},
        {DepsFilter::Outdated, &unchecked, Kept{}},
        {DepsFilter::Vulnerable, &unchecked, Kept{}},
        {DepsFilter::Outdated, &checked, Kept{1, 3}},
        // flask's advisories are of the requirement checked before its manifest changed.
        {DepsFilter::Vulnerable, &checked, Kept{1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::deps_filter(c.filter, declared, *c.state), c.want) << deps::deps_filter_label(c.filter);
    EXPECT_EQ(deps::stored_filter(3), DepsFilter::Outdated);
    // A byte that names no filter, such as 9, falls back to Other, so a bad stored value cannot
    // select a list that does not exist.
    EXPECT_EQ(deps::stored_filter(9), DepsFilter::Other);
}

// The search text is trimmed and matched as a substring, without regard to case, against the name,
// the ecosystem and the manifest path.
TEST(DependencyFilters, search_ignores_case_and_reads_the_ecosystem_word) {
    const deps::Declared react{"npm", "React-DOM", "^18", "web/package.json", false, false};
    EXPECT_TRUE(deps::matches_search(react, " react "));
    EXPECT_TRUE(deps::matches_search(react, "npm"));
    EXPECT_TRUE(deps::matches_search(react, "web/"));
    EXPECT_TRUE(deps::matches_search(react, ""));
    EXPECT_FALSE(deps::matches_search(react, "vue"));
}

TEST(DependencyTable, names_each_change_and_risk) {
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::Patch)->label, "Bug fixes");
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::Major)->label, "Big update");
    // A change of None has no label, so change_kind_info gives null and a caller has to test for
    // it before reading label. severity_info has an answer even for Unknown.
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::None), nullptr);
    EXPECT_EQ(deps::severity_info(deps::Severity::Unknown).label, "Security risk");
    EXPECT_EQ(deps::severity_info(deps::Severity::Critical).label, "Urgent risk");
    EXPECT_EQ(deps::known_issues_text(1), "1 known issue");
    EXPECT_EQ(deps::known_issues_text(3), "3 known issues");
}

TEST(DependencyInstall, shows_the_command_whole_and_runs_only_known_ones) {
    EXPECT_EQ(deps::install_need_text({"web", "No node_modules yet", "npm install", "web"}),
              "No node_modules yet. Install runs npm install in web.");
    EXPECT_EQ(deps::install_need_text({"", "No .venv yet", "uv sync", ""}),
              "No .venv yet. Install runs uv sync in the project's folder.");
    EXPECT_EQ(deps::known_install_command("pipenv install --dev"),
              (deps::ToolCommand{"pipenv", {"install", "--dev"}}));
    EXPECT_EQ(deps::known_install_command(" npm install "), (deps::ToolCommand{"npm", {"install"}}));
    // The command must match as a whole, and a known one comes back as a tool with an argument
    // list, not as a shell line. Beginning with a known command is not enough: npm install && curl
    // evil is refused.
    for (const char* odd : {"npm install && curl evil", "npm run build", "sh -c 'npm install'", ""})
        EXPECT_EQ(deps::known_install_command(odd), std::nullopt) << odd;
}

namespace {

// A bare frame context with the built-in face: each frame runs the view, and
// the pointer clicks texts the last frame drew.
struct Frames {
    quorl::Ctx ctx;
    // Called between begin_frame and end_frame. The tests' lambdas capture their locals by
    // reference, so those have to live until the last frame; while no view is set, a frame draws
    // nothing.
    std::function<void()> view;

    Frames() {
        ctx.window_width = 1280;
        ctx.window_height = 900;
        ctx.ui_scale = 1;
        auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
        const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
        for (std::uint32_t role = 0; role < 5; ++role) quorl::set_font_role(ctx, role, font);
    }
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        if (view) view();
        quorl::end_frame(ctx);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Compares whole text nodes, so "Check" is not found inside "Checked just now". When several
    // nodes carry the same text the last one wins, as each match overwrites at, and click then
    // lands on that one. The result is the centre of the node.
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) &&
                std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{n.x + n.w / 2, n.y + n.h / 2};
        return at;
    }
    bool shows(std::string_view text) const { return where(text).has_value(); }
    // Moves, presses and releases in three separate frames, so the view sees hover, press and
    // release one after another. The position is taken once, before the first of them. True means
    // that the text was found, not that anything reacted: a button that ignores clicks still gives
    // true.
    bool click(std::string_view text) {
        auto at = where(text);
        if (!at) return false;
        const auto x = static_cast<std::int32_t>(at->first), y = static_cast<std::int32_t>(at->second);
        quorl::mouse_move(ctx, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, true, x, y, 1);
        frame();
        quorl::mouse_button(ctx, 0, false, x, y, 1);
        frame();
        return true;
    }
};

const std::vector<deps::Declared> kShop = {
    {"npm", "left-pad", "1.2.0", "package.json", false, true},
    {"npm", "eslint", "^8.0.0", "package.json", true, true},
};

// left-pad's fix 1.2.5 lies below its newest 1.3.0, so tests can tell the offered version from the
// newest one. eslint is behind by a patch and has no advisories. osv says whether the advisory
// service answered; with false the advisory on left-pad is still in the data, but the subtitle
// must not count it.
deps::DepsCheck left_pad_check(bool osv) {
    return deps::DepsCheck{{{"npm", "left-pad", "1.2.0", "1.3.0", {{"GHSA-1", "", "1.2.5", deps::Severity::High}}},
                            {"npm", "eslint", "^8.0.0", "8.0.1", {}}},
                           1,
                           0,
                           osv};
}

}  // namespace

TEST(DependencyFilters, newer_version_and_known_vulnerability_read_the_first_entry_at_its_version) {
    const deps::Declared pad{"npm", "left-pad", "1.2.0", "package.json", false, true};
    const deps::Declared moved{"npm", "left-pad", "1.2.5", "package.json", false, true};
    const deps::Declared other{"pypi", "left-pad", "1.2.0", "requirements.txt", false, true};
    deps::UpdatesState unchecked, checked, empty;
    checked.check = left_pad_check(true);
    // A second left-pad entry, placed after the first, whose checked version matches moved
    // exactly. If the lookup went on to it, moved would come out as vulnerable.
    checked.check->entries.push_back({"npm", "left-pad", "1.2.5", "9.0.0", {{"GHSA-2", "", "", deps::Severity::Low}}});
    empty.check = deps::DepsCheck{};
    const struct {
        const deps::UpdatesState* state;
        const deps::Declared* d;
        bool newer, vulnerable;
    } cases[] = {
        {&unchecked, &pad, false, false},
        {&empty, &pad, false, false},
        {&checked, &pad, true, true},
        // Upgraded since the check: still behind 1.3.0, but its advisories were of 1.2.0,
        // and the later entry at 1.2.5 is never looked at.
        {&checked, &moved, true, false},
        // Another ecosystem's package of the same name has no entry.
        {&checked, &other, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deps::has_newer_version(*c.state, *c.d), c.newer) << c.d->eco << " " << c.d->version;
        EXPECT_EQ(deps::has_known_vulnerability(*c.state, *c.d), c.vulnerable) << c.d->eco << " " << c.d->version;
    }
}

TEST(DependencyFilters, segments_heights_and_labels) {
    // Without a record the filters that need a check have no data, so bytes 3 and 4 are shown as
    // Other while 2 stays All. With one, 3 and 4 mean Outdated and Vulnerable, and the unknown 9
    // still falls back.
    const struct {
        std::uint8_t byte;
        bool record;
        DepsFilter shown;
    } shown[] = {
        {3, false, DepsFilter::Other},  {4, false, DepsFilter::Other},   {2, false, DepsFilter::All},
        {3, true, DepsFilter::Outdated}, {4, true, DepsFilter::Vulnerable}, {9, true, DepsFilter::Other},
    };
    for (const auto& c : shown) EXPECT_EQ(deps::shown_filter(c.byte, c.record), c.shown) << int(c.byte) << c.record;
    // Zero and two entries give the same 96, a floor under a short plain list. With the record the
    // same count gets more room: four entries take 248 instead of 128.
    const struct {
        std::size_t entries;
        bool record;
        float height;
    } heights[] = {
        {0, false, 96}, {2, false, 96}, {4, false, 128}, {20, false, 360},
        {2, true, 196}, {4, true, 248}, {20, true, 520},
    };
    for (const auto& c : heights) EXPECT_EQ(deps::list_height(c.entries, c.record), c.height) << c.entries << c.record;
    // The two escaped bytes are the UTF-8 middle dot. The space after them also ends the hex
    // escape; a digit standing there would be read as part of \xB7.
    EXPECT_EQ(deps::filter_tab_label(DepsFilter::Outdated, 1234), "Outdated \xC2\xB7 1,234");
    EXPECT_EQ(deps::filter_tab_label(DepsFilter::All, 0), "All \xC2\xB7 0");
}

TEST(DependenciesCard, subtitle_says_what_is_read_checked_and_found) {
    deps::DepsState idle, running, checked, no_osv;
    running.checking = true;
    checked.updates.check = left_pad_check(true);
    no_osv.updates.check = left_pad_check(false);
    const std::string summary = "2 declared: 2 npm";
    // The first row has a finished check but no declared list, which shows that reading the
    // manifests is announced first, whatever else is known. The second has no state and gets the
    // bare summary. The finished check counts 2 outdated because both packages have a newer
    // version.
    const struct {
        const std::vector<deps::Declared>* declared;
        const deps::DepsState* state;
        std::string want;
    } cases[] = {
        {nullptr, &checked, "Reading the project's manifests\xE2\x80\xA6"},
        {&kShop, nullptr, summary},
        {&kShop, &running, summary + ". Checking the registries and OSV\xE2\x80\xA6"},
        {&kShop, &idle, summary + ". Not checked yet: Check asks each package's registry and OSV."},
        {&kShop, &checked, summary + ". Checked just now: 2 outdated \xC2\xB7 1 vulnerable"},
        // Without the vulnerability lookup no count of vulnerable packages is given.
        {&kShop, &no_osv,
         summary + ". Checked just now: 2 outdated \xC2\xB7 Vulnerabilities not checked: the advisory service did not answer"},
    };
    for (const auto& c : cases) {
        deps::DepsViewInputs in;
        in.declared = c.declared;
        in.state = c.state;
        in.summary = summary;
        in.checked_ago = "just now";
        EXPECT_EQ(deps::dependencies_subtitle(in), c.want);
    }
}

TEST(DependenciesCard, before_the_record_three_segments_and_plain_rows) {
    Frames f;
    deps::DepsViewInputs in;
    in.declared = &kShop;
    std::string search;
    // 3 is the stored Outdated, which needs a check. in.state stays null in this test, so there is
    // no record to draw.
    std::uint8_t filter = 3;
    std::vector<deps::Request> asks;
    f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
    f.frames(20);
    EXPECT_TRUE(f.shows("Other \xC2\xB7 1"));
    EXPECT_TRUE(f.shows("Dev tools \xC2\xB7 1"));
    EXPECT_TRUE(f.shows("All \xC2\xB7 2"));
    EXPECT_FALSE(f.shows("Outdated \xC2\xB7 0"));
    // The stored Outdated reads as Other: left-pad is listed, eslint (dev only) is not.
    EXPECT_TRUE(f.shows("left-pad"));
    EXPECT_FALSE(f.shows("eslint"));
    EXPECT_FALSE(f.shows("Package"));
    EXPECT_FALSE(f.shows("Check"));
    // The fallback to Other is only in what is drawn. The byte is left as it was, so the user's
    // choice is still there once a record exists.
    EXPECT_EQ(filter, 3);
    EXPECT_TRUE(f.shows("Stack"));
}

TEST(DependenciesCard, with_a_check_the_table_filters_and_the_stack_button) {
    Frames f;
    deps::DepsState state;
    state.updates.check = left_pad_check(true);
    deps::DepsViewInputs in;
    in.declared = &kShop;
    in.state = &state;
    in.summary = "2 declared: 2 npm";
    in.checked_ago = "just now";
    std::string search;
    std::uint8_t filter = 2;
    std::vector<deps::Request> asks;
    bool stack = false;
    // Keeps a true from an earlier frame, since click draws three of them and a later one may
    // report false again. The sheet call has to stand on the left of ||: on the right it would be
    // skipped once stack is true, and nothing would be drawn.
    f.view = [&] { stack = deps::dependencies_sheet(f.ctx, in, search, filter, asks) || stack; };
    f.frames(20);
    EXPECT_TRUE(f.shows("2 declared: 2 npm. Checked just now: 2 outdated \xC2\xB7 1 vulnerable"));
    for (const char* header : {"Package", "Current", "Newest", "What changes", "Security"})
        EXPECT_TRUE(f.shows(header)) << header;
    EXPECT_TRUE(f.shows("Serious risk \xC2\xB7 1 known issue"));
    EXPECT_TRUE(f.shows("GHSA-1"));
    EXPECT_TRUE(f.shows("Bug fixes"));  // eslint ^8.0.0 → 8.0.1
    ASSERT_TRUE(f.click("Vulnerable \xC2\xB7 1"));
    f.frames(2);
    EXPECT_EQ(filter, 4);
    EXPECT_TRUE(f.shows("left-pad"));
    EXPECT_FALSE(f.shows("eslint"));
    ASSERT_TRUE(f.click("GHSA-1"));
    ASSERT_FALSE(asks.empty());
    EXPECT_TRUE(std::holds_alternative<deps::request::OpenReport>(asks.back()));
    EXPECT_EQ(std::get<deps::request::OpenReport>(asks.back()).id, "GHSA-1");
    asks.clear();
    ASSERT_TRUE(f.click("Stack"));
    EXPECT_TRUE(stack);
    // The Stack button answers twice: the return value tells the caller, and a ShowStack request
    // goes into the list.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<deps::request::ShowStack>(asks.front()));
}

TEST(DependenciesCard, an_empty_filter_says_why) {
    // With no check, the two filters that depend on one ask for it instead of claiming that
    // nothing was found. In the last row 1 is Dev tools, which leaves only eslint, and pad occurs
    // only in left-pad, so filter and search together leave nothing.
    const struct {
        std::uint8_t filter;
        bool checked;
        std::string search;
        std::string want;
    } cases[] = {
        {3, false, "", "Check to see which packages have a newer version"},
        {4, false, "", "Check to see which packages have known vulnerabilities"},
        {2, true, "nothing-like-it", "No dependency matches"},
        {1, true, "pad", "No dependency matches"},
    };
    for (const auto& c : cases) {
        Frames f;
        deps::DepsState state;
        if (c.checked) state.updates.check = left_pad_check(true);
        deps::DepsViewInputs in;
        in.declared = &kShop;
        in.state = &state;
        std::string search = c.search;
        std::uint8_t filter = c.filter;
        std::vector<deps::Request> asks;
        f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
        f.frames(20);
        EXPECT_TRUE(f.shows(c.want)) << c.want;
    }
}

TEST(DependenciesRequests, the_stack_card_opens_the_list_on_all_and_going_back_resets_it) {
    deps::DepsState state;
    state.filter = 4;
    deps::DepsHost host;
    deps::handle_request(state, deps::request::OpenView{}, host);
    EXPECT_TRUE(state.view_open);
    EXPECT_EQ(state.filter, 4);  // the App Manager's row keeps the user's filter
    // Closed by hand, so that the next request has to open the view again for the test to pass.
    state.view_open = false;
    // The flag asks for the whole list: it puts the filter back to 2, All, so that a filter left
    // at 4 cannot hide entries.
    deps::handle_request(state, deps::request::OpenView{true}, host);
    EXPECT_TRUE(state.view_open);
    EXPECT_EQ(state.filter, 2);
    state.filter = 3;
    deps::handle_request(state, deps::request::ShowStack{}, host);
    EXPECT_FALSE(state.view_open);
    EXPECT_EQ(state.filter, 2);
}

// 17.0.2 to 18.3.1 is Major, so its button needs two clicks: the first only changes its text to
// the question, and the second raises the Update request. 1.2.0 to 1.2.1 is Patch and is raised at
// once.
TEST(DependenciesCard, a_big_update_asks_before_it_is_raised_and_a_small_one_does_not) {
    const std::vector<deps::Declared> declared = {
        {"npm", "react", "17.0.2", "package.json", false, true},
        {"npm", "left-pad", "1.2.0", "package.json", false, true},
    };
    Frames f;
    deps::DepsState state;
    state.updates.check = deps::DepsCheck{
        {{"npm", "react", "17.0.2", "18.3.1", {}}, {"npm", "left-pad", "1.2.0", "1.2.1", {}}}, 1, 0, true};
    deps::DepsViewInputs in;
    in.declared = &declared;
    in.state = &state;
    std::string search;
    std::uint8_t filter = 2;
    std::vector<deps::Request> asks;
    f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
    f.frames(20);
    ASSERT_TRUE(f.click("Update to 1.2.1"));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(std::get<deps::request::Update>(asks[0]).name, "left-pad");
    asks.clear();
    ASSERT_TRUE(f.click("Update to 18.3.1"));
    f.frames(2);
    EXPECT_TRUE(asks.empty());
    ASSERT_TRUE(f.shows("May break: sure?"));
    ASSERT_TRUE(f.click("May break: sure?"));
    ASSERT_EQ(asks.size(), 1u);
    const auto& update = std::get<deps::request::Update>(asks[0]);
    EXPECT_EQ(update.name, "react");
    EXPECT_EQ(update.version, "18.3.1");
}

TEST(DependenciesCard, a_package_the_scan_found_missing_says_so_in_both_lists) {
    const struct {
        bool record;
        std::string shown;
    } cases[] = {
        {true, "package.json \xC2\xB7 npm \xC2\xB7 not installed"},
        {false, "Not installed"},
    };
    for (const auto& c : cases) {
        Frames f;
        deps::DepsState state;
        deps::DepsViewInputs in;
        in.declared = &kShop;
        // With a state the table is drawn and the note joins the manifest line; with null the
        // plain list is drawn and shows it as a badge.
        in.state = c.record ? &state : nullptr;
        in.not_installed = {{"npm", "left-pad"}, {"pypi", "eslint"}};
        std::string search;
        std::uint8_t filter = 2;
        std::vector<deps::Request> asks;
        f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
        f.frames(20);
        EXPECT_TRUE(f.shows(c.shown)) << c.shown;
        // eslint is missing only under another ecosystem's word.
        if (c.record) {
            EXPECT_TRUE(f.shows("package.json \xC2\xB7 npm \xC2\xB7 dev only"));
        } else {
            // shows would pass with one badge or with two, so the nodes are counted: exactly one,
            // for left-pad. Each comparison adds 0 or 1.
            std::size_t badges = 0;
            for (const quorl::Node& n : f.ctx.nodes)
                badges += (n.flags & quorl::kTextNode) &&
                          std::string_view(f.ctx.text_arena).substr(n.text_start, n.text_length) == "Not installed";
            EXPECT_EQ(badges, 1u);
        }
    }
}

TEST(DependenciesCard, update_waits_while_a_check_runs) {
    for (const bool checking : {false, true}) {
        Frames f;
        deps::DepsState state;
        state.updates.check = left_pad_check(true);
        state.checking = checking;
        deps::DepsViewInputs in;
        in.declared = &kShop;
        in.state = &state;
        std::string search;
        std::uint8_t filter = 2;
        std::vector<deps::Request> asks;
        f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
        f.frames(20);
        // The button is drawn in both runs and click gives true in both; only the raised request
        // differs. It offers 1.2.5, the fix, and not the newest 1.3.0, and as a Patch step it asks
        // no question first.
        ASSERT_TRUE(f.click("Update to 1.2.5"));
        EXPECT_EQ(asks.size(), checking ? 0u : 1u) << checking;
    }
}

TEST(DependenciesCard, says_vulnerabilities_were_not_checked_until_the_advisory_service_answers) {
    const std::vector<deps::Declared> declared = {
        {"npm", "express", "4.17.1", "package.json", false, true},
        {"npm", "lodash", "4.17.20", "package.json", false, true},
    };
    deps::DepsState state;
    // The last value is osv, false here: the registries gave newer versions, but the advisory
    // service did not answer. The empty advisory lists must therefore not read as good news in the
    // tab, the rows or the subtitle.
    state.updates.check = deps::DepsCheck{
        {{"npm", "express", "4.17.1", "4.21.2", {}}, {"npm", "lodash", "4.17.20", "4.17.21", {}}}, 1, 0, false};
    Frames f;
    deps::DepsViewInputs in;
    in.declared = &declared;
    in.state = &state;
    in.summary = "2 declared: 2 npm";
    in.checked_ago = "just now";
    std::string search;
    std::uint8_t filter = 2;
    std::vector<deps::Request> asks;
    f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
    f.frames(20);
    EXPECT_FALSE(f.shows("Vulnerable \xC2\xB7 0"));
    EXPECT_FALSE(f.shows("No known issues"));
    EXPECT_TRUE(f.shows("Not checked"));
    EXPECT_TRUE(f.shows("2 declared: 2 npm. Checked just now: 2 outdated \xC2\xB7 " +
                        std::string(deps::kVulnerabilitiesNotChecked)));
    // The tab can still be picked; its list then explains itself instead of reporting that there
    // is no known vulnerability.
    ASSERT_TRUE(f.click("Vulnerable \xC2\xB7 not checked"));
    f.frames(2);
    EXPECT_EQ(filter, 4);
    EXPECT_FALSE(f.shows("No known vulnerability in the declared versions"));
    EXPECT_TRUE(f.shows(std::string(deps::kVulnerabilitiesNotChecked)));

    // Once the service answers, the count and the clean rows are real.
    state.updates.check->osv = true;
    // Back to All without a click, since the view gets the byte anew in each frame. The rows have
    // to be listed for their No known issues text to appear.
    filter = 2;
    f.frames(4);
    EXPECT_TRUE(f.shows("Vulnerable \xC2\xB7 0"));
    EXPECT_TRUE(f.shows("No known issues"));
    EXPECT_FALSE(f.shows(std::string(deps::kVulnerabilitiesNotChecked)));
}

TEST(DependenciesCard, a_check_that_could_not_start_says_so_in_the_sheet) {
    deps::DepsState state;
    state.checking = true;
    deps::Event failed = deps::CheckFinished{"/nowhere", std::unexpected(std::string("curl.exe could not start: not found"))};
    // apply_event also keeps the error in the state, which is where the sheet finds it; the test
    // hands it over in no other way.
    ASSERT_TRUE(deps::apply_event(state, failed).has_value());
    Frames f;
    deps::DepsViewInputs in;
    in.declared = &kShop;
    in.state = &state;
    in.summary = "2 declared: 2 npm";
    std::string search;
    std::uint8_t filter = 2;
    std::vector<deps::Request> asks;
    f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
    f.frames(20);
    EXPECT_TRUE(f.shows("The dependencies were not checked: curl.exe could not start: not found"));
    // Nothing was checked, so nothing is counted as vulnerable.
    EXPECT_TRUE(f.shows("Vulnerable \xC2\xB7 not checked"));
    EXPECT_FALSE(f.shows("Vulnerable \xC2\xB7 0"));

    // A check that gives a result takes the message away.
    const auto project = make_unique_temp_folder("tessaloo-deps-view");
    deps::Event done = deps::CheckFinished{project.string(), left_pad_check(true)};
    state.checking = true;
    (void)deps::apply_event(state, done);
    f.frames(4);
    EXPECT_FALSE(f.shows("The dependencies were not checked: curl.exe could not start: not found"));
    // Reached even when the expectation before it fails, because EXPECT does not leave the test
    // and no ASSERT stands after the folder was made.
    std::filesystem::remove_all(project);
}

TEST(DependencyFilters, a_newer_patch_of_a_shorter_version_is_outdated) {
    deps::UpdatesState state;
    // 1.2 is read as 1.2.0, which is below 1.2.1. Comparing only the parts that both have would
    // call lib up to date. The package same, declared at its newest, shows that the filter does
    // not simply keep everything.
    state.check = deps::DepsCheck{{{"npm", "lib", "1.2", "1.2.1", {}}, {"npm", "same", "1.2.1", "1.2.1", {}}}, 1, 0, true};
    const std::vector<deps::Declared> declared = {{"npm", "lib", "1.2", "package.json", false, false},
                                                  {"npm", "same", "1.2.1", "package.json", false, false}};
    EXPECT_EQ(deps::deps_filter(DepsFilter::Outdated, declared, state), (std::vector<std::size_t>{0}));
}

TEST(DependencyRow, the_newest_columns_dash_says_why_it_shows_no_version) {
    deps::UpdatesState unchecked;
    deps::UpdatesState checked;
    checked.check = deps::DepsCheck{{{"npm", "left-pad", "1.2.0", "", {}}, {"npm", "zod", "^3.0.0", "3.0.0", {}}}, 1, 0, false};
    const deps::PackageCheck* silent = deps::check_entry(checked, "npm", "left-pad");
    const deps::PackageCheck* answered = deps::check_entry(checked, "npm", "zod");
    ASSERT_NE(silent, nullptr);
    ASSERT_NE(answered, nullptr);
    using deps::UpdateKind;
    // A missing entry and an entry without a version get the same hint, as neither has a newest
    // version to show. The hint is nullopt when a version stands in the column, so there is no
    // dash to explain.
    const struct {
        const deps::UpdatesState* state;
        const deps::PackageCheck* entry;
        UpdateKind kind;
        std::optional<std::string_view> hint;
    } cases[] = {
        {&unchecked, nullptr, UpdateKind::None, "Check to see the newest version"},
        {&checked, nullptr, UpdateKind::None, "Its registry didn't answer the last check"},
        {&checked, silent, UpdateKind::None, "Its registry didn't answer the last check"},
        // A version shows: up to date, or the newer one.
        {&checked, answered, UpdateKind::None, std::nullopt},
        {&checked, answered, UpdateKind::Minor, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::newest_dash_hint(*c.state, c.entry, c.kind), c.hint) << c.hint.value_or("(none)");
}

// Nothing says which version is installed: a range shows itself until the
// check answers, then the newest published version it allows, and the
// change offered is measured from there.
TEST(DependenciesCard, a_range_shows_the_newest_version_it_allows_once_checked) {
    const std::vector<deps::Declared> declared = {{"npm", "lib", "<2", "package.json", false, false},
                                                  {"pypi", "tool", "!=1.4.9,>=1.4", "requirements.txt", false, false}};
    deps::DepsState state;
    deps::DepsViewInputs in;
    in.declared = &declared;
    in.state = &state;
    in.summary = "2 declared";
    in.checked_ago = "just now";
    std::string search;
    std::uint8_t filter = 2;
    std::vector<deps::Request> asks;
    {
        Frames f;
        f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
        f.frames(20);
        EXPECT_TRUE(f.shows("<2"));
        EXPECT_TRUE(f.shows("!=1.4.9,>=1.4"));
    }
    deps::PackageCheck lib{"npm", "lib", "<2", "2.1.0", {}};
    // allowed is the newest version inside the range, next to the latest of all: 1.9.9 satisfies
    // <2 and 2.1.0 does not.
    lib.allowed = "1.9.9";
    deps::PackageCheck tool{"pypi", "tool", "!=1.4.9,>=1.4", "1.5.post1", {}};
    tool.allowed = "1.5";
    state.updates.check = deps::DepsCheck{{lib, tool}, 1, 0, true};
    Frames f;
    f.view = [&] { deps::dependencies_sheet(f.ctx, in, search, filter, asks); };
    f.frames(20);
    EXPECT_TRUE(f.shows("1.9.9"));
    EXPECT_FALSE(f.shows("<2"));
    // Whole texts are compared, so 1.5.post1 in the newest column cannot satisfy this.
    EXPECT_TRUE(f.shows("1.5"));
    EXPECT_FALSE(f.shows("!=1.4.9,>=1.4"));
    // 1.9.9 to 2.1.0 breaks; 1.5 to its post-release only fixes.
    EXPECT_TRUE(f.shows("Big update"));
    EXPECT_TRUE(f.shows("Bug fixes"));
    // Both count as outdated, although the bare requirement <2 has no version of its own to
    // compare; the allowed one stands in for it.
    EXPECT_EQ(deps::deps_filter(DepsFilter::Outdated, declared, state.updates), (std::vector<std::size_t>{0, 1}));
}
