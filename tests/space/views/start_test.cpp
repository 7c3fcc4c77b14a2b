/*
 * Checks the start page, first its plain helpers (shortened paths, the filter, the status of a
 * clone) and then the drawn page. The page tests fill a StartScreen, let it settle, find a text on
 * it and click there. What a click asks for arrives in one of two ways: as an action queued for
 * the application, or as a call to a slot of the page's model, which StartScreen records. A test
 * of a button has to look at the right one of the two.
 */
#include "space/views/start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen.h"

namespace views {
namespace {

using test::take_action;

// The names count from zero, so recent(10) ends with site9 and the sixth entry is site5.
std::vector<RecentWorkspace> recent(std::size_t n) {
    std::vector<RecentWorkspace> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({"site" + std::to_string(i), "/home/me/site" + std::to_string(i), "today", false});
    return out;
}

// The page with slots that keep what it asked of the feature: the forms it
// opened (with the projects folder) and the clone's Cancel.
struct StartScreen : test::Screen {
    std::vector<std::pair<StartForm, std::string>> opened;
    int cancels = 0;
    // The slots capture this, so a StartScreen must stay at its address while its page can call
    // them. The space input has to be emplaced before its start model can be assigned.
    explicit StartScreen(std::vector<RecentWorkspace> entries) {
        input.space.emplace();
        StartPageModel model;
        model.rect = {0, 40, 1280, 760};
        model.recent = std::move(entries);
        model.open_form = [this](StartForm form, std::string_view folder) { opened.emplace_back(form, folder); };
        model.cancel_clone = [this] { ++cancels; };
        input.space->start = model;
    }
};

TEST(StartPage, shorten_middle_keeps_both_ends) {
    const std::string path = "/home/someone/projects/a-rather-long-folder-name/src";
    const std::string cut = shorten_middle(path, 38);
    // The limit counts the ellipsis: 12 characters in front, 1 for the ellipsis and 25 behind make
    // 38.
    EXPECT_EQ(cut, path.substr(0, 12) + "\xE2\x80\xA6" + path.substr(path.size() - 25));
    EXPECT_EQ(max_path_chars(520), 38u);
    EXPECT_EQ(max_path_chars(220), 12u);
    EXPECT_EQ(shorten_middle(path, 12).substr(0, 4), path.substr(0, 4));
    // Both limits keep three characters in front. The ellipsis takes three bytes in UTF-8, so the
    // head and the ellipsis together are the first six bytes of the result.
    for (std::size_t limit : {8u, 11u}) EXPECT_EQ(shorten_middle(path, limit).substr(0, 3) + "\xE2\x80\xA6", shorten_middle(path, limit).substr(0, 6)) << limit;
    // A limit of 7 cuts nothing: the path comes back whole, although it is longer than that.
    EXPECT_EQ(shorten_middle(path, 7), path);
    // Nine characters of two bytes each, cut to 8: three in front, the ellipsis and four behind.
    // Counting bytes could split a character in two.
    EXPECT_EQ(shorten_middle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // characters, not bytes
    // The column's width is held between 220 and 520 units, whatever the page offers.
    EXPECT_FLOAT_EQ(start_column_width(2000), 520);
    EXPECT_FLOAT_EQ(start_column_width(100), 220);
}

TEST(StartPage, filter_rules) {
    auto entries = recent(10);
    // An empty filter lists six entries at most, and the line below counts the rest: 10 - 6 = 4.
    EXPECT_EQ(matching_recent(entries, "").size(), 6u);
    EXPECT_EQ(more_line(10, 6, ""), "4 more: filter to find them");
    // While a filter is typed the line stays empty, even though nine entries are hidden here.
    EXPECT_EQ(more_line(10, 1, "site3"), "");
    EXPECT_EQ(more_line(5, 5, ""), "");
    entries[7].name = "my-api";
    entries[8].path = "/srv/api-gateway";
    // The query loses its outer blanks and its case, then is looked for in the name and in the
    // path: entry 7 matches by name, entry 8 by path.
    const auto found = matching_recent(entries, " API ");
    EXPECT_EQ(found, (std::vector<std::size_t>{7, 8}));
}

TEST(StartPage, status_of_a_clone) {
    StartPageState state;
    EXPECT_FALSE(start_status(state));
    // The blanks around the address must not reach the label, and 40 percent becomes a fraction of
    // 0.4 for the progress bar.
    state.clone = CloneRecord{" https://example.org/x.git ", "/p", true, true, 40, "Receiving objects"};
    EXPECT_EQ(start_status(state)->label, "Cloning https://example.org/x.git: Receiving objects");
    EXPECT_FLOAT_EQ(start_status(state)->fraction, 0.4f);
}

TEST(StartPage, empty_list_and_the_filter_field) {
    StartScreen none({});
    none.settle();
    EXPECT_TRUE(none.shows("No workspaces yet"));
    for (const char* way : {"Load\xE2\x80\xA6", "New", "Clone\xE2\x80\xA6", "Open layout\xE2\x80\xA6"})
        EXPECT_TRUE(none.shows(way)) << way;
    // The filter field appears from five entries on; four do without it.
    for (auto [count, field] : {std::pair{4u, false}, {5u, true}}) {
        StartScreen s(recent(count));
        s.settle();
        // An id depends on the labels pushed before it, so "start" has to be pushed to get the id
        // the page gave its field, and popped again to leave the stack balanced. A field that was
        // not drawn has no width.
        quorl::push_label_id(s.ctx, "start");
        const std::uint32_t id = quorl::id_from_label(s.ctx, "recent_filter");
        quorl::pop_id(s.ctx);
        EXPECT_EQ(quorl::rect_of(s.ctx, id).width > 0, field) << count;
    }
    StartScreen ten(recent(10));
    ten.settle();
    EXPECT_TRUE(ten.shows("4 more: filter to find them"));
    EXPECT_TRUE(ten.shows("site5"));
    EXPECT_FALSE(ten.shows("site6"));
}

TEST(StartPage, load_asks_for_a_folder_to_open_as_the_project) {
    StartScreen s(recent(1));
    s.settle();
    const auto load = s.where("Load\xE2\x80\xA6");
    ASSERT_TRUE(load);
    s.click(load->first, load->second);
    const std::vector<OverlayAction> asked = s.take_actions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::LoadProject>(asked[0])) << "a project, not a space, opens from here";
}

TEST(StartPage, new_and_clone_ask_the_feature_for_their_forms_on_the_projects_folder) {
    for (auto [button, form] : {std::pair{std::string("New"), StartForm::NewProject},
                                {std::string("Clone\xE2\x80\xA6"), StartForm::Clone}}) {
        StartScreen s(recent(1));
        s.input.space->start->projects_folder = "/home/me/projects";
        s.settle();
        const auto at = s.where(button);
        ASSERT_TRUE(at) << button;
        s.click(at->first, at->second);
        ASSERT_EQ(s.opened.size(), 1u) << button;
        // The slot gets the projects folder along with the form, so the form can start there.
        EXPECT_EQ(s.opened[0], (std::pair{form, std::string("/home/me/projects")})) << button;
        EXPECT_TRUE(s.take_actions().empty()) << button << ": opening a form asks the application for nothing";
    }
}

TEST(StartPage, a_gone_folder_shows_not_found_and_the_other_opens) {
    auto entries = recent(2);
    entries[0].missing = true;
    StartScreen s(entries);
    s.settle();
    EXPECT_TRUE(s.shows("Not found"));
    auto gone = s.where("site0");
    ASSERT_TRUE(gone);
    // The row of a missing folder is still drawn, but a click on it must not ask to open it.
    s.click(gone->first, gone->second);
    EXPECT_FALSE(take_action<act::OpenRecent>(s));
    auto other = s.where("site1");
    ASSERT_TRUE(other);
    s.click(other->first, other->second);
    const auto open = take_action<act::OpenRecent>(s);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->path, "/home/me/site1");
    // "Remove from recent" still works for the gone one.
    const auto more = s.where("site0");
    ASSERT_TRUE(more);
    // The row's menu button is found by position, not by text: of the hit rectangles that cross
    // the row's height, the one farthest right is taken. Another control placed to its right in
    // that row would be picked instead.
    const quorl::HitRect* menu = nullptr;
    for (const quorl::HitRect& hit : s.ctx.hits)
        if (hit.y <= more->second && hit.y + hit.height >= more->second && (!menu || hit.x > menu->x)) menu = &hit;
    ASSERT_NE(menu, nullptr);
    s.click(menu->x + menu->width / 2, menu->y + menu->height / 2);
    // The menu has to be drawn before its entry can be found.
    s.settle();
    const auto remove = s.where_last("Remove from recent");
    ASSERT_TRUE(remove);
    s.click(remove->first, remove->second);
    const auto removed = take_action<act::RemoveRecent>(s);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->path, "/home/me/site0");
}

TEST(StartPage, a_running_clone_shows_its_progress_and_cancel_stops_it) {
    StartScreen s(recent(1));
    CloneRecord clone;
    clone.url = "https://example.test/team/app.git";
    clone.running = true;
    clone.percent_known = true;
    clone.percent = 40;
    clone.last_line = "Receiving objects";
    // The running clone belongs to the overlay's state, not to the model that StartScreen fills
    // in.
    s.overlay.space.start.clone = clone;
    s.settle();
    EXPECT_TRUE(s.shows("Cloning https://example.test/team/app.git: Receiving objects"));
    const auto cancel = s.where("Cancel");
    ASSERT_TRUE(cancel);
    s.click(cancel->first, cancel->second);
    EXPECT_EQ(s.cancels, 1);
    // Once it has ended the line and its Cancel are gone.
    s.overlay.space.start.clone.reset();
    // The test changes the state directly, so it also marks the overlay as dirty before it lets
    // the page settle again.
    s.overlay.dirty = true;
    s.settle();
    EXPECT_FALSE(s.shows("Cancel"));
}

}  // namespace
}  // namespace views
