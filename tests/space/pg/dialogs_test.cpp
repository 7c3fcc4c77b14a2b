// The Postgres dialogs through headless frames: their titles and callouts by
// the record, and what each sends when it closes.
#include "space/pg/dialogs.h"
#include "space/pg/setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widgets/nodes.h"

namespace pg {
namespace {

struct Screen {
    quorl::Ctx ctx;
    PgDialog dialog;
    std::vector<PgAction> sent;

    Screen() {
        ctx.window_width = 1000;
        ctx.window_height = 800;
        ctx.theme.motion_scale = 0;
    }
    void frame() {
        quorl::begin_frame(ctx, 1.0f / 60);
        draw_pg_dialog(ctx, dialog, sent);
        quorl::end_frame(ctx);
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::optional<std::pair<float, float>> where(std::string_view text) const {
        std::optional<std::pair<float, float>> at;
        for (const quorl::Node& n : ctx.nodes)
            if ((n.flags & quorl::kTextNode) && std::string_view(ctx.text_arena).substr(n.text_start, n.text_length) == text)
                at = std::pair{n.x + n.w / 2, n.y + n.h / 2};
        return at;
    }
    bool shows(std::string_view text) const { return where(text).has_value(); }
    bool click(std::string_view text) {
        const auto at = where(text);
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

InstallDialog install_of(std::vector<std::uint32_t> majors) {
    InstallDialog d;
    d.majors = std::move(majors);
    d.row = 7;
    return d;
}

TEST(PgDialogs, install_says_what_it_does_and_what_the_version_takes) {
    Screen s;
    InstallDialog d = install_of({19, 18, 17});
    d.ports_in_use = {5432, 5433};
    s.dialog = d;
    s.frames();
    EXPECT_TRUE(s.shows("Install Postgres"));
    EXPECT_TRUE(s.shows(install_subtitle(false)));
    EXPECT_TRUE(s.shows("Another Postgres uses that port"));
    EXPECT_TRUE(s.shows("This project already has a Postgres on 5432, 5433. The new one gets the next free port, so "
                        "both can run."));
    EXPECT_TRUE(s.shows("Newest"));
    ASSERT_TRUE(disk_use_text(19));
    EXPECT_TRUE(s.shows(*disk_use_text(19)));
    EXPECT_FALSE(s.shows("Install the runtime"));
    ASSERT_TRUE(s.click("Install"));
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], (PgAction{PgKind::Install, 7, 19, false}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.dialog));
}

TEST(PgDialogs, the_size_line_names_the_bundles_size_on_disk) {
    const std::optional<std::string> text = disk_use_text(17);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, 6), "About ");
    EXPECT_NE(text->find(" MB on this PC for Postgres 17, shared by the projects that use it, plus this project's "
                         "database (about 65 MB to start). It runs only when you press Run, on this PC only."),
              std::string::npos);
    EXPECT_FALSE(disk_use_text(14)) << "no bundle, no size";
}

TEST(PgDialogs, install_without_the_runtime_offers_only_the_runtime) {
    Screen s;
    InstallDialog d = install_of({19});
    d.runtime_present = false;
    s.dialog = d;
    s.frames();
    EXPECT_TRUE(s.shows("The Visual C++ runtime is missing"));
    EXPECT_FALSE(s.shows("Install")) << "no Install button while the runtime is missing";
    ASSERT_TRUE(s.click("Install the runtime"));
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].kind, PgKind::InstallRuntime);
}

// The runtime installs in a terminal beside the dialog, which stays for
// the user's return; the row the dialog added for this install goes only
// once the dialog is closed without installing.
TEST(PgDialogs, the_runtime_button_keeps_the_dialog_and_its_row_until_it_is_closed) {
    Screen s;
    InstallDialog d = install_of({19});
    d.runtime_present = false;
    d.row_added = true;
    s.dialog = d;
    s.frames();
    ASSERT_TRUE(s.click("Install the runtime"));
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].kind, PgKind::InstallRuntime);
    s.frames();
    EXPECT_TRUE(std::holds_alternative<InstallDialog>(s.dialog));
    EXPECT_TRUE(s.shows("The Visual C++ runtime is missing"));
    ASSERT_TRUE(s.click("Cancel"));
    ASSERT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.sent[1], (PgAction{PgKind::DismissInstall, 7, 0, false}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.dialog));
}

// Where the server's programs come from the system's packages, the sheet
// says so, and never that it downloads Postgres for Windows.
TEST(PgDialogs, install_from_the_systems_packages_says_what_it_does_there) {
    Screen s;
    InstallDialog d = install_of({17});
    d.from_system = true;
    s.dialog = d;
    s.frames();
    EXPECT_TRUE(s.shows(install_subtitle(true)));
    EXPECT_FALSE(s.shows(install_subtitle(false)));
    EXPECT_NE(install_subtitle(true).find("postgresql package"), std::string_view::npos);
    EXPECT_EQ(install_subtitle(true).find("Windows"), std::string_view::npos);
    EXPECT_TRUE(s.shows("The postgresql-17 package \u00b7 fixes until " + std::string(bundle_of(17)->fixes_until)));
}

TEST(PgDialogs, install_kept_data_and_an_old_version_each_have_their_callout) {
    Screen kept;
    InstallDialog d = install_of({16});
    d.kept_major = 16;
    d.yours_major = 13;
    kept.dialog = d;
    kept.frames();
    EXPECT_TRUE(kept.shows("This project's data is kept"));
    EXPECT_TRUE(kept.shows("Its data from Postgres 16 is kept from before, with its password: it is used again, so 16 "
                           "is installed."));
    EXPECT_FALSE(kept.shows("Your version is past its end of life"));
    EXPECT_FALSE(kept.shows("Newest")) << "kept data's major is not called the newest";

    Screen old;
    d.kept_major.reset();
    old.dialog = d;
    old.frames();
    EXPECT_TRUE(old.shows("Your version is past its end of life"));
}

TEST(PgDialogs, closing_install_takes_back_only_a_row_it_added) {
    for (const bool added : {true, false}) {
        Screen s;
        InstallDialog d = install_of({19});
        d.row_added = added;
        s.dialog = d;
        s.frames();
        ASSERT_TRUE(s.click("Cancel"));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(s.dialog));
        if (added) {
            ASSERT_EQ(s.sent.size(), 1u);
            EXPECT_EQ(s.sent[0], (PgAction{PgKind::DismissInstall, 7, 0, false}));
        } else {
            EXPECT_TRUE(s.sent.empty());
        }
    }
}

TEST(PgDialogs, connect_by_the_env_state) {
    const struct {
        EnvState state;
        bool exists;
        std::vector<std::string_view> shown;
        std::string_view button;
    } cases[] = {
        {EnvState::NoUrlIgnored, true, {"Add it to .env as well, so the app finds it when it runs outside tessaloo?"}, "Add to .env"},
        {EnvState::NoUrlNotIgnored, true, {"Your .env isn't ignored by git"}, "Add to .env"},
        {EnvState::NoUrlIgnored, false,
         {"This project has no .env yet. Make one with it, so the app finds it when it runs outside tessaloo?"},
         "Create .env"},
        {EnvState::NoUrlNotIgnored, false, {".env goes into .gitignore too"}, "Create .env"},
        {EnvState::SameUrl, true, {".env already has it", "The app finds this database wherever it runs from."}, "Close"},
        {EnvState::OtherUrl, true, {".env sets its own DATABASE_URL"}, "Close"},
    };
    for (const auto& c : cases) {
        Screen s;
        ConnectDialog d;
        d.masked_url = "postgresql://postgres:****@127.0.0.1:5432/shop";
        d.row = 3;
        d.env.state = c.state;
        d.env.exists = c.exists;
        s.dialog = d;
        s.frames();
        EXPECT_TRUE(s.shows("Connect the project"));
        EXPECT_TRUE(s.shows("Services, tasks and terminals started here already get DATABASE_URL."));
        for (std::string_view text : c.shown) {
            EXPECT_TRUE(s.shows(text)) << text;
        }
        EXPECT_TRUE(s.shows(c.button)) << c.button;
        const bool asks = c.button != "Close";
        EXPECT_EQ(s.shows("Not now"), asks) << c.button;
        ASSERT_TRUE(s.click(c.button));
        if (asks) {
            ASSERT_EQ(s.sent.size(), 1u);
            EXPECT_EQ(s.sent[0], (PgAction{PgKind::AddToEnv, 3, 0, false}));
        } else {
            EXPECT_TRUE(s.sent.empty());
        }
    }
}

TEST(PgDialogs, copy_waits_for_ready_and_warns_when_yours_is_newer) {
    Screen s;
    CopyDialog d;
    d.masked_url = "postgres://me:****@db:5432/app";
    d.row = 4;
    d.yours_major = 17;
    d.row_major = 16;
    s.dialog = d;
    s.frames();
    EXPECT_TRUE(s.shows("Copy the data"));
    EXPECT_TRUE(s.shows("tessaloo reads your Postgres 17 and copies everything into its own database, replacing what "
                        "is there. Yours is only read, never changed."));
    EXPECT_TRUE(s.shows("tessaloo's Postgres isn't running"));
    EXPECT_TRUE(s.shows("Yours is newer"));
    EXPECT_TRUE(s.shows("Yours is newer than tessaloo's Postgres 16: the copy can fail. Install the same major to be "
                        "safe."));
    ASSERT_TRUE(s.click("Copy"));
    EXPECT_TRUE(s.sent.empty()) << "Copy is off until the server is ready";

    std::get<CopyDialog>(s.dialog).ready = true;
    s.frames();
    EXPECT_FALSE(s.shows("tessaloo's Postgres isn't running"));
    ASSERT_TRUE(s.click("Copy"));
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], (PgAction{PgKind::CopyData, 4, 0, false}));
}

TEST(PgDialogs, remove_keeps_the_data_unless_its_box_is_ticked) {
    for (const bool tick : {false, true}) {
        Screen s;
        s.dialog = RemoveDialog{9, 42, false};
        s.frames();
        EXPECT_TRUE(s.shows("Remove Postgres?"));
        EXPECT_TRUE(s.shows("Also delete its data"));
        EXPECT_TRUE(s.shows("This project's database (42 MB) in tessaloo's folder. It can't be undone. Kept, a new "
                            "install uses it again."));
        if (tick) {
            ASSERT_TRUE(s.click("Also delete its data"));
        }
        ASSERT_TRUE(s.click("Remove"));
        ASSERT_EQ(s.sent.size(), 1u);
        EXPECT_EQ(s.sent[0], (PgAction{PgKind::Remove, 9, 0, tick}));
    }
}

}  // namespace
}  // namespace pg
