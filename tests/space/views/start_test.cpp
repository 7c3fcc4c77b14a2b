#include "space/views/start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen.h"

namespace views {
namespace {

using test::take_action;

std::vector<RecentWorkspace> recent(std::size_t n) {
    std::vector<RecentWorkspace> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({"site" + std::to_string(i), "/home/me/site" + std::to_string(i), "today", false});
    return out;
}

struct StartScreen : test::Screen {
    std::vector<git::CloneAction> clone_asked;  // what the form raised, as git's own requests
    explicit StartScreen(std::vector<RecentWorkspace> entries) {
        input.space.emplace();
        StartPageModel model;
        model.rect = {0, 40, 1280, 760};
        model.recent = std::move(entries);
        model.clone = [this](git::CloneAction action) { clone_asked.push_back(std::move(action)); };
        input.space->start = model;
    }
};

// The first clone request of that kind the form raised; all are taken.
template <class T>
std::optional<T> take_clone(StartScreen& s) {
    std::optional<T> found;
    for (git::CloneAction& a : std::exchange(s.clone_asked, {}))
        if (T* t = std::get_if<T>(&a); t && !found) found = std::move(*t);
    return found;
}

TEST(StartPage, shorten_middle_keeps_both_ends) {
    const std::string path = "/home/someone/projects/a-rather-long-folder-name/src";
    const std::string cut = shorten_middle(path, 38);
    EXPECT_EQ(cut, path.substr(0, 12) + "\xE2\x80\xA6" + path.substr(path.size() - 25));
    EXPECT_EQ(max_path_chars(520), 38u);
    EXPECT_EQ(max_path_chars(220), 12u);
    EXPECT_EQ(shorten_middle(path, 12).substr(0, 4), path.substr(0, 4));
    for (std::size_t limit : {8u, 11u}) EXPECT_EQ(shorten_middle(path, limit).substr(0, 3) + "\xE2\x80\xA6", shorten_middle(path, limit).substr(0, 6)) << limit;
    EXPECT_EQ(shorten_middle(path, 7), path);
    EXPECT_EQ(shorten_middle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // characters, not bytes
    EXPECT_FLOAT_EQ(start_column_width(2000), 520);
    EXPECT_FLOAT_EQ(start_column_width(100), 220);
}

TEST(StartPage, filter_rules) {
    auto entries = recent(10);
    EXPECT_EQ(matching_recent(entries, "").size(), 6u);
    EXPECT_EQ(more_line(10, 6, ""), "4 more: filter to find them");
    EXPECT_EQ(more_line(10, 1, "site3"), "");
    EXPECT_EQ(more_line(5, 5, ""), "");
    entries[7].name = "my-api";
    entries[8].path = "/srv/api-gateway";
    const auto found = matching_recent(entries, " API ");
    EXPECT_EQ(found, (std::vector<std::size_t>{7, 8}));
}

TEST(StartPage, status_of_a_setup_or_a_clone) {
    StartPageState state;
    EXPECT_FALSE(start_status(state));
    state.setup = SetupRun{{"a", "b", "c", "d"}, 3, false};
    EXPECT_FLOAT_EQ(start_status(state)->fraction, 0.75f);
    EXPECT_EQ(start_status(state)->label, "d");
    state.setup = SetupRun{{"a", "b", "c"}, 1, false};
    EXPECT_FLOAT_EQ(start_status(state)->fraction, 0.33f);
    state.setup->index = 3;
    EXPECT_EQ(start_status(state)->label, "Setting up");
    state.clone = CloneRecord{" https://example.org/x.git ", "/p", true, true, 40, "Receiving objects"};
    EXPECT_EQ(start_status(state)->label, "Cloning https://example.org/x.git: Receiving objects");
    EXPECT_FLOAT_EQ(start_status(state)->fraction, 0.4f);
}

TEST(StartPage, a_second_setup_is_refused_while_one_runs) {
    StartPageState state;
    StartPageModel model;
    std::vector<StartEvent> events{start_event::StartSetup{SetupRun{{"one"}, 0, false}}, start_event::Load{},
                                   start_event::StartSetup{SetupRun{{"two"}, 0, false}}};
    handle_start_events(state, events, model);
    ASSERT_TRUE(state.setup);
    EXPECT_EQ(state.setup->steps[0], "one");
    EXPECT_EQ(state.refused, std::string(setup_running_text));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<start_event::Load>(events[0]));
}

TEST(StartPage, empty_list_and_the_filter_field) {
    StartScreen none({});
    none.settle();
    EXPECT_TRUE(none.shows("No workspaces yet"));
    for (const char* way : {"Load\xE2\x80\xA6", "New", "Clone\xE2\x80\xA6", "Open layout\xE2\x80\xA6"})
        EXPECT_TRUE(none.shows(way)) << way;
    for (auto [count, field] : {std::pair{4u, false}, {5u, true}}) {
        StartScreen s(recent(count));
        s.settle();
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

TEST(StartPage, new_opens_the_new_project_dialog_whose_main_button_needs_an_absolute_folder) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "tessaloo-start-new";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "my-app");
    StartScreen s(recent(1));
    s.input.space->start->projects_folder = home.string();
    s.settle();
    const auto button = s.where("New");
    ASSERT_TRUE(button);
    s.click(button->first, button->second);
    s.settle();
    ASSERT_TRUE(s.overlay.space.start.new_project);
    EXPECT_EQ(s.overlay.space.start.new_project->folder, (home / "my-app-2").string()) << "the first free name";
    EXPECT_TRUE(s.shows("Track changes with git"));

    s.overlay.space.start.new_project->folder = "projects/app";
    s.overlay.dirty = true;
    s.settle();
    auto next = s.where("Next");
    ASSERT_TRUE(next);
    s.click(next->first, next->second);
    s.settle();
    // Had it been taken the dialog would be gone, with nothing left to type into.
    ASSERT_FALSE(take_action<act::CreateProject>(s)) << "a relative folder keeps Next off";
    ASSERT_TRUE(s.overlay.space.start.new_project);

    s.overlay.space.start.new_project->folder = "  " + (home / "shop").string() + " ";
    s.overlay.dirty = true;
    s.settle();
    next = s.where("Next");
    ASSERT_TRUE(next);
    s.click(next->first, next->second);
    s.settle();
    const auto created = take_action<act::CreateProject>(s);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->folder, (home / "shop").string());
    EXPECT_TRUE(created->with_wizard);
    EXPECT_FALSE(s.overlay.space.start.new_project) << "the dialog leaves once the project is asked for";
    std::filesystem::remove_all(home);
}

TEST(StartPage, a_gone_folder_shows_not_found_and_the_other_opens) {
    auto entries = recent(2);
    entries[0].missing = true;
    StartScreen s(entries);
    s.settle();
    EXPECT_TRUE(s.shows("Not found"));
    auto gone = s.where("site0");
    ASSERT_TRUE(gone);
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
    const quorl::HitRect* menu = nullptr;
    for (const quorl::HitRect& hit : s.ctx.hits)
        if (hit.y <= more->second && hit.y + hit.height >= more->second && (!menu || hit.x > menu->x)) menu = &hit;
    ASSERT_NE(menu, nullptr);
    s.click(menu->x + menu->width / 2, menu->y + menu->height / 2);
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
    s.overlay.space.start.clone = clone;
    s.settle();
    EXPECT_TRUE(s.shows("Cloning https://example.test/team/app.git: Receiving objects"));
    const auto cancel = s.where("Cancel");
    ASSERT_TRUE(cancel);
    s.click(cancel->first, cancel->second);
    EXPECT_TRUE(take_clone<git::clone_action::Cancel>(s));
    // Once it has ended the line and its Cancel are gone.
    s.overlay.space.start.clone.reset();
    s.overlay.dirty = true;
    s.settle();
    EXPECT_FALSE(s.shows("Cancel"));
}

TEST(StartPage, clone_opens_its_form_and_cancel_closes_it) {
    StartScreen s(recent(1));
    s.settle();
    const auto clone = s.where("Clone\xE2\x80\xA6");
    ASSERT_TRUE(clone);
    s.click(clone->first, clone->second);
    s.settle();
    EXPECT_TRUE(s.shows("Clone a repository"));
    EXPECT_TRUE(s.shows("Repository address"));
    EXPECT_TRUE(s.shows("A new folder in the folder above"));
    EXPECT_TRUE(s.take_actions().empty()) << "opening the form asks the application for nothing";
    EXPECT_TRUE(s.clone_asked.empty());
    const auto cancel = s.where("Cancel");
    ASSERT_TRUE(cancel);
    s.click(cancel->first, cancel->second);
    s.settle();
    EXPECT_FALSE(s.overlay.space.start.clone_form);
    EXPECT_FALSE(s.shows("Clone a repository"));
}

// The form as the start page keeps it, open on `state`.
git::CloneForm& open_form(StartScreen& s, std::string into, git::CloneFormState state = git::CloneEditing{}) {
    s.overlay.space.start.clone_form = git::new_clone_form(into);
    git::CloneForm& form = *s.overlay.space.start.clone_form;
    form.address = "  https://example.test/team/app.git ";
    form.folder_name = "app";
    form.state = std::move(state);
    return form;
}

TEST(StartPage, clone_starts_only_into_an_absolute_folder) {
    const std::string into = std::filesystem::temp_directory_path().string();
    for (auto [folder, starts] : {std::pair{into, true}, {std::string("relative/folder"), false}}) {
        StartScreen s(recent(1));
        open_form(s, folder);
        s.settle();
        const auto button = s.where("Clone");
        ASSERT_TRUE(button) << folder;
        s.click(button->first, button->second);
        const auto started = take_clone<git::clone_action::Start>(s);
        EXPECT_EQ(started.has_value(), starts) << folder;
        if (!started) continue;
        EXPECT_EQ(started->address, "https://example.test/team/app.git");
        EXPECT_EQ(started->target, (std::filesystem::path(into) / "app").string());
        EXPECT_FALSE(started->sign_in);
    }
}

TEST(StartPage, the_sign_in_form_starts_again_with_the_token_or_picks_a_key) {
    StartScreen s(recent(1));
    git::CloneAskSignIn token;
    token.token = " tok ";
    open_form(s, "/p", token);
    s.settle();
    EXPECT_TRUE(s.shows("example.test needs you to sign in"));
    const auto go = s.where("Sign in and clone");
    ASSERT_TRUE(go);
    s.click(go->first, go->second);
    const auto started = take_clone<git::clone_action::Start>(s);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->sign_in, git::SignIn(git::TokenSignIn{"", "tok"}));

    StartScreen k(recent(1));
    git::CloneAskSignIn key;
    key.token_mode = false;
    key.kept_sign_in_failed = true;
    open_form(k, "/p", key);
    k.settle();
    EXPECT_TRUE(k.shows("The sign-in kept for example.test didn't work"));
    const auto choose = k.where("Choose\xE2\x80\xA6");
    ASSERT_TRUE(choose);
    k.click(choose->first, choose->second);
    k.settle();
    const auto picked = take_clone<git::clone_action::OpenPicker>(k);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->picker, git::ClonePicker::key_file);
    const auto disabled = k.where("Sign in and clone");
    ASSERT_TRUE(disabled);
    k.click(disabled->first, disabled->second);
    EXPECT_FALSE(take_clone<git::clone_action::Start>(k)) << "no key file chosen yet";
}

TEST(StartPage, a_failed_clone_goes_back_to_the_form_and_a_running_one_cancels) {
    StartScreen s(recent(1));
    open_form(s, "/p", git::CloneFormFailed{"Could not resolve host"});
    s.settle();
    EXPECT_TRUE(s.shows("The clone failed"));
    EXPECT_TRUE(s.shows("Could not resolve host"));
    const auto back = s.where("Back");
    ASSERT_TRUE(back);
    s.click(back->first, back->second);
    s.settle();
    ASSERT_TRUE(s.overlay.space.start.clone_form);
    EXPECT_TRUE(std::holds_alternative<git::CloneEditing>(s.overlay.space.start.clone_form->state));
    EXPECT_EQ(s.overlay.space.start.clone_form->folder_name, "app");

    StartScreen r(recent(1));
    git::CloneForm& form = open_form(r, "/p", git::CloneCloning{"Receiving objects", true, 40});
    form.target = "/p/app";
    r.settle();
    EXPECT_TRUE(r.shows("Into /p/app"));
    EXPECT_TRUE(r.shows("Receiving objects"));
    const auto stop = r.where("Cancel clone");
    ASSERT_TRUE(stop);
    r.click(stop->first, stop->second);
    EXPECT_TRUE(take_clone<git::clone_action::Cancel>(r));
    EXPECT_TRUE(r.overlay.space.start.clone_form) << "the form stays while git runs";
}

TEST(StartPage, without_git_the_form_offers_its_download_instead_of_clone) {
    StartScreen s(recent(1));
    open_form(s, std::filesystem::temp_directory_path().string());
    s.overlay.space.start.clone_git_found = false;
    s.settle();
    EXPECT_TRUE(s.shows("Git isn't installed"));
    EXPECT_FALSE(s.where("Clone"));
    const auto get = s.where("Get Git for Windows");
    ASSERT_TRUE(get);
    s.click(get->first, get->second);
    EXPECT_TRUE(take_clone<git::clone_action::OpenGitDownload>(s));
}

}  // namespace
}  // namespace views
