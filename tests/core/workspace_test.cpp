#include "core/workspace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/projectfile.h"
#include "tests/core/outside_fixture.h"
#include "tests/core/project_fixture.h"

namespace {

core::Workspace read(std::string_view text, const std::string& folder = "/p/proj") {
    auto value = core::json_parse(text);
    EXPECT_TRUE(value) << text;
    auto w = core::workspace_from_json(value ? *value : core::Json(), folder);
    EXPECT_TRUE(w) << text;
    return w ? *w : core::new_workspace(folder);
}

std::string written(const core::Workspace& w) { return core::json_to_compact_text(core::workspace_to_json(w, false)); }

}  // namespace

TEST(WorkspaceFile, missing_folder_gives_a_new_workspace_and_saving_creates_it) {
    ProjectFolder project;
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    EXPECT_FALSE(load.message);
    EXPECT_FALSE(load.save_blocked);
    EXPECT_EQ(load.workspace.sessions.size(), 1u);
    EXPECT_EQ(load.workspace.version, 2u);
    EXPECT_EQ(load.workspace.name, std::filesystem::path(project.dir()).filename().string());

    load.workspace.sessions[0].zoom = 1.5f;
    load.workspace.name = "proj";
    ASSERT_TRUE(core::save_workspace(load.workspace));
    std::string text = project.read(".tessaloo/workspace.json");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("\n  \"sessions\": ["), std::string::npos) << text;  // the indented form

    core::WorkspaceLoad again = core::load_workspace(project.dir());
    EXPECT_FALSE(again.message);
    EXPECT_FALSE(again.legacy_form);
    EXPECT_EQ(again.workspace.sessions[0].zoom, 1.5f);
    EXPECT_EQ(written(again.workspace), written(load.workspace));
}

TEST(WorkspaceFile, damaged_files_are_moved_aside_and_never_overwritten) {
    ProjectFolder project;
    const char* damaged[] = {"[1,2]", "{\"name\":", "\"just text\"", ""};
    const char* names[] = {"workspace.broken.json", "workspace.broken-2.json", "workspace.broken-3.json",
                           "workspace.broken-4.json"};
    for (int i = 0; i < 4; ++i) {
        project.write(".tessaloo/workspace.json", damaged[i]);
        core::WorkspaceLoad load = core::load_workspace(project.dir());
        ASSERT_TRUE(load.message);
        EXPECT_EQ(*load.message, std::string("workspace.json was damaged. It was kept as ") + names[i] +
                                     " and a new workspace started.");
        EXPECT_FALSE(load.save_blocked);
        EXPECT_FALSE(project.exists(".tessaloo/workspace.json"));
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(project.read(std::string(".tessaloo/") + names[i]), damaged[i]);
}

TEST(WorkspaceFile, a_thousandth_damaged_copy_keeps_every_earlier_one) {
    ProjectFolder project;
    for (std::uint64_t i = 1; i <= 1000; ++i) project.write(".tessaloo/" + core::broken_file_name(i), std::to_string(i));
    project.write(".tessaloo/workspace.json", "not json");
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    ASSERT_TRUE(load.message);
    EXPECT_NE(load.message->find("workspace.broken-1001.json"), std::string::npos) << *load.message;
    EXPECT_EQ(project.read(".tessaloo/workspace.broken-1000.json"), "1000");
    EXPECT_EQ(project.read(".tessaloo/workspace.broken-1001.json"), "not json");
}

TEST(WorkspaceFile, an_unreadable_file_is_left_alone_and_blocks_saving) {
    ProjectFolder project;
    std::filesystem::create_directories(core::path_from_utf8(project.file(".tessaloo/workspace.json")));
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    ASSERT_TRUE(load.message);
    EXPECT_TRUE(load.message->starts_with("Can't read workspace.json (")) << *load.message;
    EXPECT_TRUE(load.message->ends_with("). Changes are not saved.")) << *load.message;
    EXPECT_TRUE(load.save_blocked);
    EXPECT_TRUE(std::filesystem::is_directory(core::path_from_utf8(project.file(".tessaloo/workspace.json"))));
}

TEST(WorkspaceFile, a_file_that_leads_out_of_the_project_is_not_read_and_blocks_saving) {
    ProjectFolder project;
    const std::string theirs = R"({"name":"someone else's","sessions":[{"nodes":[{"n":1,"role":"shell","dir":"/"}]}]})";
    OutsideFile outside(theirs);
    if (!plant_link(outside.path(), core::path_from_utf8(project.file(".tessaloo/workspace.json"))))
        GTEST_SKIP() << "this system makes no links here";
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    ASSERT_TRUE(load.message);
    EXPECT_EQ(*load.message,
              "Can't read workspace.json (" + std::string(core::kLeadsOutsideProject) + "). Changes are not saved.");
    EXPECT_TRUE(load.save_blocked);
    EXPECT_NE(load.workspace.name, "someone else's");
    EXPECT_EQ(outside.text(), theirs);
}

TEST(WorkspaceFile, invalid_utf8_is_read_with_replacement_characters_and_kept_aside_as_it_was) {
    ProjectFolder project;
    const std::string text = "{\"name\": \"a\xFF" "b\"}";
    project.write(".tessaloo/workspace.json", text);
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    EXPECT_EQ(load.message, "workspace.json was damaged (it holds text that is not UTF-8). It was kept as "
                            "workspace.broken.json and what could be read of it is used.");
    EXPECT_TRUE(load.rewrite);
    EXPECT_FALSE(load.save_blocked);
    EXPECT_TRUE(load.legacy_form);
    EXPECT_EQ(load.workspace.name, "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(project.read(".tessaloo/workspace.broken.json"), text);
    EXPECT_EQ(project.read(".tessaloo/workspace.json"), text) << "left until the workspace read is saved";
}

TEST(WorkspaceFile, nodes_of_the_wrong_type_are_kept_aside_and_the_good_ones_read) {
    const std::string good = R"({"n": 2, "x": 0, "y": 0, "w": 300, "h": 200, "dir": "/src/api"})";
    const std::string wrong_n = R"({"n": "one", "x": 10, "y": 0, "w": 300, "h": 200, "dir": "/src/web"})";
    const struct {
        std::string text;
        std::size_t nodes;  // read
    } cases[] = {
        {R"({"sessions": [{"nodes": [1, "x", )" + good + "]}]}", 1},
        {R"({"sessions": [{"nodes": [)" + good + ", " + wrong_n + "]}]}", 2},
        {R"({"sessions": [{"nodes": [)" + good + R"(]}, {"nodes": [{"n": 3, "dir": "/lost"}]}]})", 1},
        {R"({"sessions": [{"nodes": {"n": 1}}]})", 0},
        {R"({"nodes": [)" + good + R"(, {"x": 0, "y": 0, "w": 1, "h": 1, "collapsed": "yes"}]})", 2},
    };
    for (const auto& c : cases) {
        ProjectFolder project;
        project.write(".tessaloo/workspace.json", c.text);
        core::WorkspaceLoad load = core::load_workspace(project.dir());
        EXPECT_EQ(load.message, "workspace.json was damaged (its \"nodes\" is of the wrong type). It was kept as "
                                "workspace.broken.json and what could be read of it is used.")
            << c.text;
        EXPECT_TRUE(load.rewrite) << c.text;
        EXPECT_EQ(project.read(".tessaloo/workspace.broken.json"), c.text);
        std::size_t read = 0;
        for (const core::WorkspaceSession& session : load.workspace.sessions) read += session.nodes.size();
        EXPECT_EQ(read, c.nodes) << c.text;
    }
    // The node whose number is of the wrong type keeps its folder.
    ProjectFolder project;
    project.write(".tessaloo/workspace.json", R"({"sessions": [{"nodes": [)" + wrong_n + "]}]}");
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    ASSERT_EQ(load.workspace.sessions.size(), 1u);
    ASSERT_EQ(load.workspace.sessions[0].nodes.size(), 1u);
    EXPECT_EQ(load.workspace.sessions[0].nodes[0].dir, "/src/web");
}

TEST(WorkspaceFile, whole_nodes_make_no_damage) {
    ProjectFolder project;
    const std::string text = R"({"sessions": [{"nodes": [{"n": 1, "x": 0, "y": 0, "w": 300, "h": 200, "role": "shell",)"
                             R"( "name": "api", "dir": "/a", "collapsed": true, "color": [1]}]}, {"canvas": {}}]})";
    project.write(".tessaloo/workspace.json", text);
    core::WorkspaceLoad load = core::load_workspace(project.dir());
    EXPECT_FALSE(load.message) << *load.message;
    EXPECT_FALSE(load.rewrite);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(project.dir()) / ".tessaloo/workspace.broken.json"));
}

TEST(WorkspaceJson, version_and_active_session) {
    struct Case {
        const char* version;
        std::uint64_t read;
    } versions[] = {{"1", 2}, {"0", 2}, {"2", 2}, {"3", 3}, {"5", 5}, {"\"3\"", 2}, {"2.5", 2}, {"-4", 2}, {"1e3", 2},
                    {"18446744073709551616", 2}};
    for (const Case& c : versions) {
        core::Workspace w = read(std::string("{\"version\": ") + c.version + "}");
        EXPECT_EQ(w.version, c.read) << c.version;
        EXPECT_NE(written(w).find("\"version\":" + std::to_string(c.read) + ","), std::string::npos) << c.version;
    }

    const char* two = R"("sessions": [{}, {"canvas": {"zoom": 3}}])";
    struct Active {
        const char* value;
        std::size_t index;
    } actives[] = {{"3", 0}, {"2", 1}, {"1", 0}, {"0", 0}, {"\"2\"", 0}, {"1.5", 0}};
    for (const Active& a : actives) {
        core::Workspace w = read(std::string("{") + two + ", \"active_session\": " + a.value + "}");
        EXPECT_EQ(w.active_session, a.index) << a.value;
    }
}

TEST(WorkspaceJson, sessions_and_the_older_single_session_form) {
    ProjectFolder project;
    project.write(".tessaloo/workspace.json", R"({"name": "x", "canvas": {"zoom": 4}, "nodes": [{"x":1,"y":1,"w":1,"h":1}]})");
    core::WorkspaceLoad legacy = core::load_workspace(project.dir());
    EXPECT_TRUE(legacy.legacy_form);
    ASSERT_EQ(legacy.workspace.sessions.size(), 1u);
    EXPECT_EQ(legacy.workspace.sessions[0].zoom, 4.0f);
    EXPECT_EQ(legacy.workspace.sessions[0].nodes.size(), 1u);
    EXPECT_EQ(legacy.workspace.name, "x");
    std::string back = written(legacy.workspace);
    EXPECT_EQ(back.find("\"canvas\":{\"pan\":[0,0],\"zoom\":4}"), back.find("\"canvas\""));
    EXPECT_EQ(back.find("\"nodes\":[{"), back.find("\"nodes\""));
    EXPECT_EQ(back.find("\"canvas\"", back.find("\"sessions\"")), back.find("\"canvas\""));  // only inside sessions

    project.write(".tessaloo/workspace.json", R"({"sessions": [1, {"canvas": {"zoom": 2}}]})");
    core::WorkspaceLoad modern = core::load_workspace(project.dir());
    EXPECT_FALSE(modern.legacy_form);
    ASSERT_EQ(modern.workspace.sessions.size(), 1u);
    EXPECT_EQ(modern.workspace.sessions[0].zoom, 2.0f);
}

TEST(WorkspaceJson, name_pulse_note_and_roles_fall_back_to_defaults) {
    EXPECT_EQ(read(R"({"name": "   "})").name, "proj");
    EXPECT_EQ(read("{\"name\": \"" + std::string(70, 'n') + "\"}").name, std::string(60, 'n'));

    EXPECT_EQ(read(R"({"pulse": {"width": 500}})").pulse_width, 360.0f);
    EXPECT_EQ(read(R"({"pulse": {"width": 100}})").pulse_width, 240.0f);
    EXPECT_EQ(read(R"({"pulse": {"width": "wide", "folded": "yes"}})").pulse_width, 280.0f);
    EXPECT_EQ(written(read(R"({"pulse": {"width": 280, "folded": false}})")).find("pulse"), std::string::npos);
    core::Workspace folded = read(R"({"pulse": {"folded": true, "tab": 2}})");
    EXPECT_NE(written(folded).find(R"("pulse":{"folded":true,"width":280,"tab":2})"), std::string::npos);

    EXPECT_FALSE(read(R"({"note": {"text": ""}})").note);
    EXPECT_FALSE(read(R"({"note": {"text": 5}})").note);
    core::Workspace noted = read(R"({"note": {"mark": 1, "text": "  hi ", "size": "x", "line": 1.25}})");
    ASSERT_TRUE(noted.note);
    EXPECT_EQ(noted.note->text, "  hi ");
    EXPECT_NE(written(noted).find(R"("note":{"text":"  hi ","styles":"","size":0,"line":1.25,"mark":1})"), std::string::npos);
    noted.note.reset();
    EXPECT_EQ(written(noted).find("note"), std::string::npos);

    core::Workspace roles = read(R"({"approved_roles": {"review": "abc"}})");
    EXPECT_TRUE(roles.extra.empty()) << "approvals are no longer kept in the project";
    EXPECT_EQ(written(roles).find("approved_roles"), std::string::npos);
}

TEST(WorkspaceJson, unknown_top_level_keys_come_back_last_in_file_order) {
    core::Workspace w = read(R"({"zeta": [1, 2], "name": "n", "alpha": {"deep": null}, "note": {"text": "t"}, "mid": "s"})");
    std::string out = written(w);
    EXPECT_TRUE(out.ends_with(R"("note":{"text":"t","styles":"","size":0,"line":1},"zeta":[1,2],"alpha":{"deep":null},"mid":"s"})"))
        << out;
}

TEST(Layout, opens_for_its_project_folder) {
    ProjectFolder project;
    core::Workspace w = core::new_workspace(project.dir());
    w.sessions[0].pan_x = 7.0f;

    std::string named = project.file("elsewhere/named.json");
    ASSERT_TRUE(core::export_layout(w, named));
    auto opened = core::import_layout(named);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->folder, project.dir());
    EXPECT_EQ(opened->sessions[0].pan_x, 7.0f);

    // Without "folder" a layout inside a project's .tessaloo folder belongs to that project.
    project.write(".tessaloo/plain.json", written(w));
    auto inside = core::import_layout(project.file(".tessaloo/plain.json"));
    ASSERT_TRUE(inside) << inside.error();
    EXPECT_EQ(std::filesystem::path(inside->folder), std::filesystem::path(project.dir()));

    project.write("other/plain.json", written(w));
    EXPECT_EQ(core::import_layout(project.file("other/plain.json")).error(),
              "The layout doesn't say which project folder it belongs to.");
}

TEST(Layout, reports_bad_files_in_plain_words) {
    ProjectFolder project;
    project.write("list.json", "[1]");
    project.write("broken.json", "{");
    std::string gone_folder;
    core::json_write_string(project.file("no-such-folder"), gone_folder);
    project.write("gone.json", "{\"folder\": " + gone_folder + "}");
    project.write("blank.json", R"({"folder": "  "})");
    EXPECT_EQ(core::import_layout(project.file("list.json")).error(), "This file is not a tessaloo layout.");
    EXPECT_EQ(core::import_layout(project.file("broken.json")).error(), "This file is not a tessaloo layout.");
    EXPECT_EQ(core::import_layout(project.file("gone.json")).error(),
              "The layout's project folder is gone: " + project.file("no-such-folder"));
    EXPECT_EQ(core::import_layout(project.file("blank.json")).error(),
              "The layout doesn't say which project folder it belongs to.");
    std::string missing = core::import_layout(project.file("missing.json")).error();
    EXPECT_TRUE(missing.starts_with("Can't read the layout (") && missing.ends_with(").")) << missing;
    EXPECT_EQ(project.read("broken.json"), "{");
}

TEST(Workspace, new_workspace_names_and_broken_names) {
    EXPECT_EQ(core::new_workspace("/home/u/proj").name, "proj");
    EXPECT_EQ(core::new_workspace("/home/u/proj/").name, "proj");
    EXPECT_EQ(core::new_workspace("rel/..").name, "rel/..");
    EXPECT_EQ(core::broken_file_name(0), "workspace.broken.json");
    EXPECT_EQ(core::broken_file_name(1), "workspace.broken.json");
    EXPECT_EQ(core::broken_file_name(2), "workspace.broken-2.json");
    EXPECT_EQ(core::broken_file_name(1000), "workspace.broken-1000.json");
}

TEST(Workspace, unix_time_before_1970_is_zero) {
    using namespace std::chrono;
    EXPECT_EQ(core::unix_seconds(system_clock::time_point(seconds(-5))), 0u);
    EXPECT_EQ(core::unix_seconds(system_clock::time_point(seconds(1700000000))), 1700000000u);
    EXPECT_GT(core::unix_now(), 1700000000u);
}
