// The start page's clone and New project forms as the window draws them
// through the page's slots, over Git's start record.
#include "space/git/sheets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/space/views/screen.h"

namespace git {
namespace {

// The start page with Git's forms in its slots, as the App fills them: the
// forms live in `start`, what they raise is kept in order.
struct StartScreen : views::test::Screen {
    // Shared by the drawn forms and the tests. A test that writes to it after a draw marks the
    // overlay dirty, so that the form is drawn again from the new values.
    StartState start;
    std::vector<CloneAction> clone_asked;  // what the forms raised, as git's own requests
    std::vector<NewProjectAction> new_asked;
    StartScreen() {
        // Has to come first: the last line of this constructor writes through the optional.
        input.space.emplace();
        views::StartPageModel model;
        model.rect = {0, 40, 1280, 760};
        model.recent.push_back({"site0", "/home/me/site0", "today", false});
        // The page says only which form to open and for which folder; the form itself is made in
        // `start`, outside the page's model.
        model.open_form = [this](views::StartForm form, std::string_view folder) {
            open_start_form(start, form, folder);
        };
        model.forms = [this](quorl::Ctx& ctx, const views::StartPageModel& shown, float width, float height,
                             std::vector<views::OverlayAction>&) {
            start_forms_sheet(ctx, start, width, height, shown.setup_questions,
                              {[this](CloneAction action) { clone_asked.push_back(std::move(action)); },
                               [this](NewProjectAction action) { new_asked.push_back(std::move(action)); }});
        };
        // Copies the model into the input, so later changes go through input.space->start. The
        // callbacks in it point at this screen, which must not be copied or moved.
        input.space->start = model;
    }
};

// The first request of that kind the form raised; all it raised are taken.
template <class T, class Asked>
std::optional<T> take_first(std::vector<Asked>& raised) {
    // The first match wins and later ones are passed over. The list is emptied even when nothing
    // matches, so a test can't ask for a second kind afterwards.
    std::optional<T> found;
    for (Asked& a : std::exchange(raised, {}))
        if (T* t = std::get_if<T>(&a); t && !found) found = std::move(*t);
    return found;
}
template <class T>
std::optional<T> take_clone(StartScreen& s) {
    return take_first<T>(s.clone_asked);
}

// The form as the start page keeps it, open on `state`.
CloneForm& open_form(StartScreen& s, std::string into, CloneFormState state = CloneEditing{}) {
    // Replaces a form that was open. The reference returned points into s.start.clone_form and is
    // good only until that is reset or filled again. The address has blanks around it so that a
    // test can see them trimmed when the clone starts.
    s.start.clone_form = new_clone_form(into);
    CloneForm& form = *s.start.clone_form;
    form.address = "  https://example.test/team/app.git ";
    form.folder_name = "app";
    form.state = std::move(state);
    return form;
}

TEST(StartForms, new_opens_the_new_project_dialog_whose_main_button_needs_an_absolute_folder) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "tessaloo-start-new";
    // Clears what an earlier run may have left: a failed ASSERT returns before the clean-up at the
    // end, and a leftover my-app-2 would change the first free name.
    std::filesystem::remove_all(home);
    // With my-app taken, the dialog has to move on to my-app-2.
    std::filesystem::create_directories(home / "my-app");
    StartScreen s;
    s.input.space->start->projects_folder = home.string();
    s.settle();
    const auto button = s.where("New");
    ASSERT_TRUE(button);
    s.click(button->first, button->second);
    s.settle();
    ASSERT_TRUE(s.start.new_project);
    EXPECT_EQ(s.start.new_project->folder, (home / "my-app-2").string()) << "the first free name";
    EXPECT_TRUE(s.shows("Track changes with git"));

    s.start.new_project->folder = "projects/app";
    s.overlay.dirty = true;
    s.settle();
    // The button is still found by its text when it is off, so only the requests tell whether the
    // click counted.
    auto next = s.where("Next");
    ASSERT_TRUE(next);
    s.click(next->first, next->second);
    s.settle();
    // Had it been taken the dialog would be gone, with nothing left to type into.
    ASSERT_FALSE(take_first<new_project_action::Create>(s.new_asked)) << "a relative folder keeps Next off";
    ASSERT_TRUE(s.start.new_project);

    // The blanks around the path must not make it look relative, and they are gone from the folder
    // in the request.
    s.start.new_project->folder = "  " + (home / "shop").string() + " ";
    s.overlay.dirty = true;
    s.settle();
    next = s.where("Next");
    ASSERT_TRUE(next);
    s.click(next->first, next->second);
    s.settle();
    // Two separate routes: the views' own actions stay empty while the request arrives in
    // new_asked.
    EXPECT_TRUE(s.take_actions().empty()) << "the dialog asks the views for nothing";
    const auto created = take_first<new_project_action::Create>(s.new_asked);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->folder, (home / "shop").string());
    EXPECT_TRUE(created->with_wizard);
    EXPECT_FALSE(s.start.new_project) << "the dialog leaves once the project is asked for";
    std::filesystem::remove_all(home);
}

TEST(StartForms, clone_opens_its_form_and_cancel_closes_it) {
    StartScreen s;
    s.settle();
    // The start page's button ends in an ellipsis, written here as its three UTF-8 bytes; the
    // button inside the form reads just Clone.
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
    EXPECT_FALSE(s.start.clone_form);
    EXPECT_FALSE(s.shows("Clone a repository"));
}

TEST(StartForms, clone_starts_only_into_an_absolute_folder) {
    const std::string into = std::filesystem::temp_directory_path().string();
    // Each folder gets a new screen, so nothing carries over. With the relative one the button is
    // there and is clicked, but no Start is raised and the remaining checks are skipped.
    for (auto [folder, starts] : {std::pair{into, true}, {std::string("relative/folder"), false}}) {
        StartScreen s;
        open_form(s, folder);
        s.settle();
        const auto button = s.where("Clone");
        ASSERT_TRUE(button) << folder;
        s.click(button->first, button->second);
        const auto started = take_clone<clone_action::Start>(s);
        EXPECT_EQ(started.has_value(), starts) << folder;
        if (!started) continue;
        EXPECT_EQ(started->address, "https://example.test/team/app.git");
        // The target is the parent folder joined with the folder name: /tmp and app give /tmp/app.
        EXPECT_EQ(started->target, (std::filesystem::path(into) / "app").string());
        EXPECT_FALSE(started->sign_in);
    }
}

TEST(StartForms, the_sign_in_form_starts_again_with_the_token_or_picks_a_key) {
    StartScreen s;
    CloneAskSignIn token;
    token.token = " tok ";
    open_form(s, "/p", token);
    s.settle();
    // The name is the host part of the address that open_form fills in.
    EXPECT_TRUE(s.shows("example.test needs you to sign in"));
    const auto go = s.where("Sign in and clone");
    ASSERT_TRUE(go);
    s.click(go->first, go->second);
    const auto started = take_clone<clone_action::Start>(s);
    ASSERT_TRUE(started);
    // The token is trimmed from " tok " to "tok", and the user name stays empty as none was typed.
    EXPECT_EQ(started->sign_in, SignIn(TokenSignIn{"", "tok"}));

    StartScreen k;
    CloneAskSignIn key;
    // Switches the form from a token to a key file. The second flag changes the heading to say
    // that the kept sign-in was tried and failed.
    key.token_mode = false;
    key.kept_sign_in_failed = true;
    open_form(k, "/p", key);
    k.settle();
    EXPECT_TRUE(k.shows("The sign-in kept for example.test didn't work"));
    const auto choose = k.where("Choose\xE2\x80\xA6");
    ASSERT_TRUE(choose);
    k.click(choose->first, choose->second);
    k.settle();
    // Choosing only raises a request for the picker. No path is handed back here, so the form
    // still has no key and its main button must stay off.
    const auto picked = take_clone<clone_action::OpenPicker>(k);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->picker, ClonePicker::key_file);
    const auto disabled = k.where("Sign in and clone");
    ASSERT_TRUE(disabled);
    k.click(disabled->first, disabled->second);
    EXPECT_FALSE(take_clone<clone_action::Start>(k)) << "no key file chosen yet";
}

TEST(StartForms, a_failed_clone_goes_back_to_the_form_and_a_running_one_cancels) {
    StartScreen s;
    open_form(s, "/p", CloneFormFailed{"Could not resolve host"});
    s.settle();
    EXPECT_TRUE(s.shows("The clone failed"));
    EXPECT_TRUE(s.shows("Could not resolve host"));
    const auto back = s.where("Back");
    ASSERT_TRUE(back);
    s.click(back->first, back->second);
    s.settle();
    ASSERT_TRUE(s.start.clone_form);
    EXPECT_TRUE(std::holds_alternative<CloneEditing>(s.start.clone_form->state));
    // Going back changes only the form's state; what was typed is kept.
    EXPECT_EQ(s.start.clone_form->folder_name, "app");

    StartScreen r;
    CloneForm& form = open_form(r, "/p", CloneCloning{"Receiving objects", true, 40});
    // Set by hand because open_form fills only the parent folder, address and name, while the
    // running page shows this path.
    form.target = "/p/app";
    r.settle();
    EXPECT_TRUE(r.shows("Into /p/app"));
    EXPECT_TRUE(r.shows("Receiving objects"));
    const auto stop = r.where("Cancel clone");
    ASSERT_TRUE(stop);
    r.click(stop->first, stop->second);
    EXPECT_TRUE(take_clone<clone_action::Cancel>(r));
    EXPECT_TRUE(r.start.clone_form) << "the form stays while git runs";
}

TEST(StartForms, without_git_the_form_offers_its_download_instead_of_clone) {
    StartScreen s;
    open_form(s, std::filesystem::temp_directory_path().string());
    // The flag belongs to the start record and not to the form, so open_form leaves it alone. It
    // is set before the first draw.
    s.start.clone_git_found = false;
    s.settle();
    EXPECT_TRUE(s.shows("Git isn't installed"));
    EXPECT_FALSE(s.where("Clone"));
    const auto get = s.where("Get Git for Windows");
    ASSERT_TRUE(get);
    s.click(get->first, get->second);
    EXPECT_TRUE(take_clone<clone_action::OpenGitDownload>(s));
}

}  // namespace
}  // namespace git
