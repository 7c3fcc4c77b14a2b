#include "app/project/project.h"

#include <gtest/gtest.h>


#include "app/projectopen.h"
#include "app/app.h"
#include "app/panes/pane.h"

namespace {

std::vector<core::CanvasNode> numbered(std::initializer_list<std::uint64_t> numbers) {
    std::vector<core::CanvasNode> nodes;
    for (std::uint64_t n : numbers) {
        core::CanvasNode node;
        node.n = n;
        nodes.push_back(node);
    }
    return nodes;
}

std::vector<std::uint64_t> numbers_of(const std::vector<core::CanvasNode>& nodes) {
    std::vector<std::uint64_t> out;
    for (const auto& node : nodes) out.push_back(node.n);
    return out;
}

}  // namespace

TEST(Project, card_numbers_become_distinct) {
    struct Case {
        std::initializer_list<std::uint64_t> saved;
        std::vector<std::uint64_t> result;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}},
        {{0, 0}, {1, 2}},
        {{2, 2, 1}, {2, 3, 1}},
        {{0, 1, 3}, {2, 1, 3}},  // a missing number takes the smallest free one, not the next
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto nodes = numbered(c.saved);
        app::distinct_node_ids(nodes);
        EXPECT_EQ(numbers_of(nodes), c.result);
    }
}

TEST(Project, a_pane_is_saved_with_its_kind_title_and_folder) {
    app::Pane pane;
    pane.kind_label = "claude";
    pane.title = "  Build  ";
    pane.custom_title = true;
    pane.start_folder = "/start";
    core::CanvasNode card;
    card.n = 4;
    card.x = 10;
    card.collapsed = true;
    card.extra.push_back({"tag", core::Json::string("kept")});

    core::CanvasNode saved = app::saved_pane(pane, card);
    EXPECT_EQ(saved.role, "claude");
    EXPECT_EQ(saved.name, "Build");
    EXPECT_EQ(saved.dir, "/start");
    EXPECT_EQ(saved.n, 4u);
    EXPECT_EQ(saved.x, 10.0f);
    EXPECT_TRUE(saved.collapsed);

    EXPECT_EQ(core::json_to_compact_text(core::Json::object(saved.extra)), R"({"tag":"kept"})");
    pane.note = notes::note_from_saved("todo", {}, 0, 0);
    saved = app::saved_pane(pane, app::saved_pane(pane, card));  // saved twice: one note key
    EXPECT_EQ(core::json_to_compact_text(core::Json::object(saved.extra)), R"({"tag":"kept","note":"todo"})");

    pane.custom_title = false;  // the default title is not stored
    pane.grid.folder = "/moved/on";  // the folder the shell reported wins
    saved = app::saved_pane(pane, card);
    EXPECT_EQ(saved.name, std::nullopt);
    EXPECT_EQ(saved.dir, "/moved/on");
}

TEST(Project, nothing_is_saved_or_scheduled_without_a_project) {
    app::App app;
    app::Project project;
    app::schedule_workspace_save(project, app::Project::Clock::now());
    EXPECT_FALSE(project.save_deadline);
    app::save_everything(app::workspace_sources(app), project);
    app::rename_project(project, "x");
    EXPECT_FALSE(project.open);
}

TEST(Project, a_missing_folder_only_says_so) {
    app::App app;
    app::Project project;
    app::open_project_folder(app, project, "/no/such/folder/here");
    EXPECT_FALSE(project.open);
    ASSERT_EQ(project.toasts.size(), 1u);
    EXPECT_EQ(project.toasts[0], (app::ProjectToast{"Folder not found", "/no/such/folder/here", 4}));
}

