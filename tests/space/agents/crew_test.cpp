#include "space/agents/crew.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/projectfile.h"
#include "tests/core/outside_fixture.h"
#include "tests/core/project_fixture.h"

namespace {

using agents::AgentKind;
using agents::Crew;
using agents::CrewMember;

std::vector<std::string> names_of(const Crew& crew) {
    std::vector<std::string> names;
    for (const CrewMember& member : crew.members) names.push_back(member.name);
    return names;
}

std::vector<std::uint32_t> colours_of(const Crew& crew) {
    std::vector<std::uint32_t> colours;
    for (const CrewMember& member : crew.members) colours.push_back(member.colour);
    return colours;
}

Crew crew_of_text(const std::string& text) {
    ProjectFolder project;
    project.write(".tessaloo/agents.json", text);
    return agents::load_crew(project.dir()).crew;
}

TEST(Crew, DefaultsAreTheSameWhicheverConstructorMakesThem) {
    const Crew crew = agents::default_crew();
    EXPECT_EQ(crew.manager, agents::new_agent_role("manager", "Manager",
                                                   "Answers questions, picks up unassigned tasks", 0xE8794A));
    EXPECT_EQ(names_of(crew), (std::vector<std::string>{"Theo", "Juno", "Otto", "Nadia"}));
    EXPECT_EQ(colours_of(crew), (std::vector<std::uint32_t>{0x34B27B, 0xA77BF3, 0xF2B33D, 0xE5566F}));
    const CrewMember added = agents::new_agent_role("custom", "Agent 5", "", 0x4F8EF7);
    EXPECT_EQ(added, agents::new_crew_member("custom", "Agent 5", "", 0x4F8EF7));
    EXPECT_TRUE(added.prompt.empty() && added.scope.empty());
    EXPECT_TRUE(added.edit_access);
    EXPECT_FALSE(added.ask);
    EXPECT_EQ(added.tool, AgentKind::None);
    for (const CrewMember& member : crew.members) {
        auto defaults = agents::builtin_role_defaults(member.role);
        ASSERT_TRUE(defaults) << member.role;
        EXPECT_EQ(defaults->first, member.name);
        EXPECT_EQ(defaults->second, member.title);
    }
    EXPECT_FALSE(agents::builtin_role_defaults("custom"));
}

TEST(Crew, AddRuleNamesByCountAndTakesTheFirstFreeColour) {
    Crew crew = agents::default_crew();
    ASSERT_TRUE(agents::add_crew_member(crew));
    ASSERT_TRUE(agents::add_crew_member(crew));
    ASSERT_EQ(crew.members.size(), 6u);
    EXPECT_EQ(crew.members[4].name, "Agent 5");
    EXPECT_EQ(crew.members[4].colour, 0xE8794Au);  // the Manager's colour does not count
    EXPECT_EQ(crew.members[4].role, "custom");
    EXPECT_EQ(crew.members[5].name, "Agent 6");
    EXPECT_EQ(crew.members[5].colour, 0x4F8EF7u);
    while (crew.members.size() < agents::kMaxCrewMembers) ASSERT_TRUE(agents::add_crew_member(crew));
    const Crew full = crew;
    EXPECT_FALSE(agents::add_crew_member(crew));
    EXPECT_EQ(crew.members, full.members);
    EXPECT_EQ(crew.changes, full.changes);
}

TEST(Crew, AddRuleFillsTheFirstColourGap) {
    Crew crew{agents::default_manager(), {}, 0};
    crew.members.push_back(agents::new_crew_member("a", "a", "", agents::kCrewPalette[0]));
    crew.members.push_back(agents::new_crew_member("b", "b", "", agents::kCrewPalette[2]));
    ASSERT_TRUE(agents::add_crew_member(crew));
    EXPECT_EQ(crew.members.back().name, "Agent 3");
    EXPECT_EQ(crew.members.back().colour, agents::kCrewPalette[1]);
}

TEST(Crew, RoundTripGivesTheSameCrew) {
    ProjectFolder project;
    Crew crew = agents::default_crew();
    crew.manager.prompt = "Plan small.\n\"Quoted\"";
    crew.members[0].tool = AgentKind::Codex;
    crew.members[1].tool = AgentKind::ClaudeCode;
    crew.members[1].ask = true;
    crew.members[2].edit_access = false;
    crew.members[3].scope = "web, api";
    crew.members[3].colour = 0x0A0B0C;
    ASSERT_TRUE(agents::save_crew(crew, project.dir()));
    const std::string text = project.read(".tessaloo/agents.json");
    EXPECT_NE(text.find("\"#0a0b0c\""), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_LT(text.find("\"manager\""), text.find("\"agents\""));

    agents::LoadedCrew loaded = agents::load_crew(project.dir());
    EXPECT_EQ(loaded.crew.manager, crew.manager);
    EXPECT_EQ(loaded.crew.members, crew.members);
    EXPECT_TRUE(loaded.removed.empty());
    EXPECT_FALSE(loaded.damaged);
}

TEST(Crew, MemberObjectWritesOptionalKeysOnlyWhenSet) {
    const std::string plain = core::json_to_compact_text(
        agents::crew_member_to_json(agents::new_agent_role("custom", "Agent 5", "", 0x4F8EF7)));
    EXPECT_EQ(plain,
              R"({"role":"custom","name":"Agent 5","title":"","color":"#4f8ef7","prompt":"","access":"edit","scope":""})");
    CrewMember member = agents::new_crew_member("backend", "Theo", "t", 1);
    member.tool = AgentKind::Codex;
    member.ask = true;
    member.edit_access = false;
    EXPECT_EQ(core::json_to_compact_text(agents::crew_member_to_json(member)),
              R"({"role":"backend","name":"Theo","title":"t","color":"#000001","prompt":"","access":"read","scope":"","cli":"codex","ask":true})");
}

TEST(Crew, MemberFieldsAreReadForgivingly) {
    struct Row {
        const char* json;
        std::string name, title;
        std::uint32_t colour;
        bool edit_access;
        AgentKind tool;
        bool ask;
    };
    const Row rows[] = {
        {R"({"role":"backend","name":"Backend","title":"APIs and data"})", "Theo", "Backend engineer", 0x4F8EF7, true,
         AgentKind::None, false},
        {R"({"role":"backend","name":"  "})", "backend", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","name":" Ada ","color":"##12ab3F"})", " Ada ", "", 0x12AB3F, true, AgentKind::None, false},
        {R"({"role":"x","color":"#12ab3"})", "x", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","color":1193046})", "x", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","access":"Read"})", "x", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","access":"read"})", "x", "", 0x4F8EF7, false, AgentKind::None, false},
        {R"({"role":"x","cli":" CODEX "})", "x", "", 0x4F8EF7, true, AgentKind::Codex, false},
        {R"({"role":"x","cli":"gemini"})", "x", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","ask":"true"})", "x", "", 0x4F8EF7, true, AgentKind::None, false},
        {R"({"role":"x","ask":true})", "x", "", 0x4F8EF7, true, AgentKind::None, true},
    };
    for (const Row& row : rows) {
        auto value = core::json_parse(row.json);
        ASSERT_TRUE(value) << row.json;
        auto member = agents::crew_member_from_json(*value, 12);  // 12 mod 11 = palette 1
        ASSERT_TRUE(member) << row.json;
        EXPECT_EQ(member->name, row.name) << row.json;
        EXPECT_EQ(member->title, row.title) << row.json;
        EXPECT_EQ(member->colour, row.colour) << row.json;
        EXPECT_EQ(member->edit_access, row.edit_access) << row.json;
        EXPECT_EQ(member->tool, row.tool) << row.json;
        EXPECT_EQ(member->ask, row.ask) << row.json;
    }
    for (const char* bad : {R"({"name":"Theo"})", R"({"role":3})", R"("backend")", "[]"}) {
        EXPECT_FALSE(agents::crew_member_from_json(*core::json_parse(bad), 0)) << bad;
    }
}

TEST(Crew, FileShapesGiveTheirCrews) {
    struct Row {
        const char* text;
        std::string manager_name;
        std::vector<std::string> members;
    };
    const std::vector<std::string> builtin = {"Theo", "Juno", "Otto", "Nadia"};
    const Row rows[] = {
        {R"({"agents":[]})", "Manager", {}},
        {R"({"agents":[{"name":"no role"},{"role":"manager","name":"M2"}]})", "Manager", {}},
        {R"({"manager":{"role":"backend","name":"Boss"}})", "Boss", builtin},
        {R"({"agents":{}})", "Manager", builtin},
        {R"([1,2])", "Manager", builtin},
        {R"({"manager":7,"agents":[{"role":"custom","name":"Ada"}]})", "Manager", {"Ada"}},
    };
    for (const Row& row : rows) {
        const Crew crew = crew_of_text(row.text);
        EXPECT_EQ(crew.manager.name, row.manager_name) << row.text;
        EXPECT_EQ(crew.manager.role, "manager") << row.text;
        EXPECT_EQ(names_of(crew), row.members) << row.text;
    }
}

TEST(Crew, ColourFallbackCountsSkippedElements) {
    const Crew crew = crew_of_text(R"({"agents":[7,{"role":"a"},{"role":"b","color":"bad"}]})");
    EXPECT_EQ(colours_of(crew), (std::vector<std::uint32_t>{agents::kCrewPalette[2], agents::kCrewPalette[3]}));
}

TEST(Crew, RetiredRolesAreDroppedAndTheirPositionsReported) {
    ProjectFolder project;
    project.write(".tessaloo/agents.json",
                  R"({"agents":[{"role":"designer"},{"role":"backend"},{"role":"security"},{"role":"product"}]})");
    const agents::LoadedCrew loaded = agents::load_crew(project.dir());
    EXPECT_EQ(loaded.removed, (std::vector<std::size_t>{3, 1}));
    EXPECT_EQ(names_of(loaded.crew), (std::vector<std::string>{"backend", "product"}));
    EXPECT_EQ(loaded.crew.changes, 2u);
}

TEST(Crew, AgentNumbersFollowTheRemovals) {
    const std::size_t removed[] = {6, 1};
    struct Row {
        std::optional<std::uint32_t> before, after;
    };
    const Row rows[] = {{6, std::nullopt}, {1, std::nullopt}, {2, 1}, {5, 4}, {7, 5}, {9, 7}, {0, 0},
                        {std::nullopt, std::nullopt}};
    for (const Row& row : rows) {
        EXPECT_EQ(agents::renumbered_agent(row.before, removed), row.after) << row.before.value_or(99);
    }
}

// The tasks of a project: agent numbers, renumbered and saved by the open step.
struct TaskAgents {
    std::vector<std::optional<std::uint32_t>> agents{1, 2, 6, 7};
    int renumbered = 0;
    agents::RenumberTasks renumber() {
        return [this](std::span<const std::size_t> removed) -> std::expected<void, std::string> {
            for (auto& agent : agents) agent = agents::renumbered_agent(agent, removed);
            ++renumbered;
            return {};
        };
    }
};

TEST(Crew, MissingFileIsMigratedOnceAndNeverAgain) {
    ProjectFolder project;
    TaskAgents tasks;
    agents::OpenedCrew first = agents::open_crew(project.dir(), tasks.renumber());
    EXPECT_TRUE(first.notices.empty());
    EXPECT_EQ(names_of(first.crew), (std::vector<std::string>{"Theo", "Juno", "Otto", "Nadia"}));
    EXPECT_TRUE(project.exists(".tessaloo/agents.json"));
    EXPECT_EQ(tasks.renumbered, 1);
    EXPECT_EQ(tasks.agents, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 1, std::nullopt, 5}));

    agents::OpenedCrew second = agents::open_crew(project.dir(), tasks.renumber());
    EXPECT_TRUE(second.notices.empty());
    EXPECT_EQ(tasks.renumbered, 1);
    EXPECT_EQ(tasks.agents, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 1, std::nullopt, 5}));
}

TEST(Crew, NoTaskIsRenumberedWhileTheCrewCannotBeWritten) {
    ProjectFolder project;
    project.write(".tessaloo", "a file where the folder should be");
    TaskAgents tasks;
    for (int open = 0; open < 2; ++open) {
        agents::OpenedCrew opened = agents::open_crew(project.dir(), tasks.renumber());
        ASSERT_EQ(opened.notices.size(), 1u);
        EXPECT_EQ(opened.notices[0].title, "The agents were not saved");
        EXPECT_EQ(opened.notices[0].text.rfind(agents::crew_file_path(project.dir()) + ": ", 0), 0u)
            << opened.notices[0].text;
        EXPECT_EQ(opened.notices[0].kind, agents::NoticeKind::Error);
    }
    EXPECT_EQ(tasks.renumbered, 0);
    EXPECT_EQ(tasks.agents, (std::vector<std::optional<std::uint32_t>>{1, 2, 6, 7}));
}

TEST(Crew, DamagedFileIsReportedAndKeptAsideBeforeTheBuiltInCrewTakesItsPlace) {
    ProjectFolder project;
    const std::string damaged = R"({"agents":[{"role":"custom","name":"Ada"})";
    project.write(".tessaloo/agents.json", damaged);
    TaskAgents tasks;
    agents::OpenedCrew opened = agents::open_crew(project.dir(), tasks.renumber());
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].title, "The agents could not be read");
    EXPECT_NE(opened.notices[0].text.find("is not valid JSON"), std::string::npos);
    EXPECT_EQ(names_of(opened.crew), (std::vector<std::string>{"Theo", "Juno", "Otto", "Nadia"}));
    // Its text is kept aside, and the crew that is used is written in its
    // place, so that a later save loses nothing and the next open reads it.
    EXPECT_EQ(project.read(".tessaloo/agents.broken-1.json"), damaged);
    EXPECT_EQ(project.read(".tessaloo/agents.json"), agents::crew_to_text(opened.crew));
    EXPECT_EQ(tasks.renumbered, 0);
}

// Each damage is named with what was done: the file as it was goes aside,
// and the crew that was read (the built-in one where nothing was usable)
// takes its place at once, so the next open finds it whole.
TEST(Crew, DamagedFilesAreNamedAndKeptAsideBeforeWhatWasReadReplacesThem) {
    struct Row {
        std::string text;
        std::string title;
        std::string what;  // after the file's path
        std::string manager;
        std::vector<std::string> members;
    };
    const std::vector<std::string> builtin = {"Theo", "Juno", "Otto", "Nadia"};
    const Row rows[] = {
        {"[1,2]", "The agents could not be read",
         " is not a crew: its top level is not an object. The built-in crew is used.", "Manager", builtin},
        {"\xFF\xFE{}", "The agents could not be read", " is not UTF-8 text. The built-in crew is used.", "Manager",
         builtin},
        {R"({"agents":{}})", "The crew file is damaged",
         " is damaged: its \"agents\" is not a list, so the built-in members stand in.", "Manager", builtin},
        {R"({"agents":[7,{"role":"custom","name":"Ada"},{"name":"no role"}]})", "The crew file is damaged",
         " is damaged: 2 entries of its \"agents\" are not crew members and were left out.", "Manager", {"Ada"}},
        {"{\"agents\":[{\"role\":\"custom\",\"name\":\"Ad\xE9\"}]}", "The crew file is damaged",
         " is damaged: it holds text that is not UTF-8, shown with \xEF\xBF\xBD in its place.", "Manager",
         {"Ad\xEF\xBF\xBD"}},
        {R"({"manager":7,"agents":[{"role":"custom","name":"Ada"}]})", "The crew file is damaged",
         " is damaged: its \"manager\" is not a crew member, so the built-in Manager stands in.", "Manager", {"Ada"}},
    };
    for (const Row& row : rows) {
        ProjectFolder project;
        project.write(".tessaloo/agents.json", row.text);
        TaskAgents tasks;
        agents::OpenedCrew opened = agents::open_crew(project.dir(), tasks.renumber());
        ASSERT_EQ(opened.notices.size(), 1u) << row.text;
        EXPECT_EQ(opened.notices[0].title, row.title) << row.text;
        EXPECT_EQ(opened.notices[0].kind, agents::NoticeKind::Warning) << row.text;
        EXPECT_EQ(opened.notices[0].text, agents::crew_file_path(project.dir()) + row.what +
                                              " The file as it was is kept as agents.broken-1.json.")
            << row.text;
        EXPECT_EQ(opened.crew.manager.name, row.manager) << row.text;
        EXPECT_EQ(names_of(opened.crew), row.members) << row.text;
        EXPECT_FALSE(opened.crew.unreadable) << row.text;
        EXPECT_EQ(project.read(".tessaloo/agents.broken-1.json"), row.text);
        EXPECT_EQ(project.read(".tessaloo/agents.json"), agents::crew_to_text(opened.crew)) << row.text;
        EXPECT_EQ(tasks.renumbered, 0) << row.text;
        agents::OpenedCrew again = agents::open_crew(project.dir(), tasks.renumber());
        EXPECT_TRUE(again.notices.empty()) << row.text;
        EXPECT_EQ(names_of(again.crew), row.members) << row.text;
    }
}

// A file that cannot be read stays as it is, and no save writes over it.
TEST(Crew, AnUnreadableFileIsNeverWrittenOver) {
    struct Row {
        std::string name;
        std::function<void(const ProjectFolder&)> make;
        std::string why;
    };
    const Row rows[] = {
        {"larger than the limit",
         [](const ProjectFolder& p) { p.write(".tessaloo/agents.json", std::string(agents::kMaxCrewFileBytes + 1, ' ')); },
         "it is larger than 1 MiB"},
        {"a folder in its place",
         [](const ProjectFolder& p) { std::filesystem::create_directories(p.file(".tessaloo/agents.json/inside")); },
         "Is a directory"},
    };
    for (const Row& row : rows) {
        ProjectFolder project;
        row.make(project);
        TaskAgents tasks;
        agents::OpenedCrew opened = agents::open_crew(project.dir(), tasks.renumber());
        ASSERT_EQ(opened.notices.size(), 1u) << row.name;
        EXPECT_EQ(opened.notices[0].title, "The agents could not be read") << row.name;
        EXPECT_EQ(opened.notices[0].text, agents::crew_file_path(project.dir()) + ": " + row.why +
                                              ". The built-in crew is used; the file is left as it is.")
            << row.name;
        ASSERT_TRUE(opened.crew.unreadable) << row.name;
        EXPECT_EQ(tasks.renumbered, 0) << row.name;
        agents::add_crew_member(opened.crew);
        auto saved = agents::save_crew(opened.crew, project.dir());
        ASSERT_FALSE(saved) << row.name;
        EXPECT_EQ(saved.error(), "the file could not be read (" + row.why + "), so it is left as it is") << row.name;
        EXPECT_FALSE(project.exists(".tessaloo/agents.broken-1.json")) << row.name;
    }
    ProjectFolder big;
    const std::string text(agents::kMaxCrewFileBytes + 1, ' ');
    big.write(".tessaloo/agents.json", text);
    agents::LoadedCrew loaded = agents::load_crew(big.dir());
    EXPECT_FALSE(agents::save_crew(loaded.crew, big.dir()));
    EXPECT_EQ(big.read(".tessaloo/agents.json"), text);

    // Nor is a crew written that the next open would not read.
    ProjectFolder fresh;
    Crew crew = agents::default_crew();
    crew.manager.prompt = std::string(agents::kMaxCrewFileBytes, 'x');
    auto saved = agents::save_crew(crew, fresh.dir());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "the crew would be larger than 1 MiB, more than is read back, so the file was left as it is");
    EXPECT_FALSE(fresh.exists(".tessaloo/agents.json"));
}

TEST(Crew, FileThatLeadsOutOfTheProjectIsNotReadAndIsNamed) {
    ProjectFolder project;
    OutsideFile outside(R"({"agents":[{"role":"custom","name":"Someone else's"}]})");
    if (!plant_link(outside.path(), std::filesystem::path(project.file(".tessaloo/agents.json"))))
        GTEST_SKIP() << "this system makes no links here";
    TaskAgents tasks;
    agents::OpenedCrew opened = agents::open_crew(project.dir(), tasks.renumber());
    ASSERT_EQ(opened.notices.size(), 1u);
    EXPECT_EQ(opened.notices[0].title, "The agents could not be read");
    EXPECT_EQ(opened.notices[0].text, project.file(".tessaloo/agents.json") + ": " +
                                          std::string(core::kLeadsOutsideProject) +
                                          ". The built-in crew is used; the file is left as it is.");
    EXPECT_EQ(names_of(opened.crew), (std::vector<std::string>{"Theo", "Juno", "Otto", "Nadia"}));
    EXPECT_TRUE(std::filesystem::is_symlink(project.file(".tessaloo/agents.json")));
}

TEST(Crew, RemoveAndReplaceFollowTheirRules) {
    Crew crew = agents::default_crew();
    agents::remove_crew_member(crew, 0);
    agents::remove_crew_member(crew, 5);
    EXPECT_EQ(crew.members.size(), 4u);
    EXPECT_EQ(crew.changes, 0u);
    agents::remove_crew_member(crew, 2);
    EXPECT_EQ(names_of(crew), (std::vector<std::string>{"Theo", "Otto", "Nadia"}));
    EXPECT_EQ(crew.changes, 1u);

    CrewMember edited = agents::new_crew_member("frontend", "  " + std::string(50, 'n') + "  ", "  Lead  ", 0x123456);
    edited.scope = " web ";
    edited.prompt = " keep ";
    edited.edit_access = false;
    edited.tool = AgentKind::Codex;
    agents::replace_crew_member(crew, 1, edited);
    const CrewMember& stored = crew.members[0];
    EXPECT_EQ(stored.role, "backend");
    EXPECT_EQ(stored.name, std::string(40, 'n'));
    EXPECT_EQ(stored.title, "Lead");
    EXPECT_EQ(stored.scope, "web");
    EXPECT_EQ(stored.prompt, " keep ");
    EXPECT_EQ(stored.colour, 0x123456u);
    EXPECT_FALSE(stored.edit_access);
    EXPECT_EQ(stored.tool, AgentKind::Codex);
    EXPECT_EQ(crew.changes, 2u);

    edited.name = "   ";
    agents::replace_crew_member(crew, 0, edited);
    EXPECT_EQ(crew.manager.name, "Manager");
    EXPECT_EQ(crew.manager.role, "manager");
    agents::replace_crew_member(crew, 4, edited);
    EXPECT_EQ(crew.changes, 3u);
}

}  // namespace
