#include "space/agents/projectacts.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

TEST(ProjectActions, IndexTaskTextAndNotice) {
    EXPECT_EQ(agents::kIndexTaskText.size(), 150u);
    const agents::JobNotice notice = agents::index_task_added();
    EXPECT_EQ(notice.title, "Task added");
    EXPECT_EQ(notice.kind, agents::NoticeKind::Information);
}

TEST(ProjectActions, SaveAgentsReportsTheFileAndTheError) {
    ProjectFolder project;
    EXPECT_FALSE(agents::save_agents(agents::default_crew(), project.dir()));
    EXPECT_TRUE(project.exists(".tessaloo/agents.json"));

    ProjectFolder blocked;
    blocked.write(".tessaloo", "not a folder");
    auto notice = agents::save_agents(agents::default_crew(), blocked.dir());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "The agents were not saved");
    EXPECT_EQ(notice->text.rfind(agents::crew_file_path(blocked.dir()) + ": ", 0), 0u);
    EXPECT_GT(notice->text.size(), agents::crew_file_path(blocked.dir()).size() + 2);
}

TEST(ProjectActions, EnvFileValues) {
    ProjectFolder project;
    project.write(".env",
                  "# DATABASE_URL=postgres://commented\r\n"
                  "OTHER=1\n"
                  "export  QUOTED = \"postgres://a:b@h/db\" # the main one\n"
                  "PLAIN=x=y\n"
                  "PLAIN=second\n"
                  "lower=1\n");
    struct Row {
        const char* name;
        std::optional<std::string> value;
    };
    const Row rows[] = {{"QUOTED", "postgres://a:b@h/db"}, {"PLAIN", "x=y"}, {"OTHER", "1"},
                        {"LOWER", std::nullopt},          {"MISSING", std::nullopt}};
    for (const Row& row : rows) EXPECT_EQ(agents::env_file_value(project.dir(), project.file(".env"), row.name), row.value) << row.name;
    EXPECT_FALSE(agents::env_file_value(project.dir(), project.file("no.env"), "OTHER"));
}

TEST(ProjectActions, DatabaseAddressIsAPostgresOne) {
    struct Row {
        std::optional<std::string> item;
        const char* env;
        std::optional<std::string> url;
    };
    const Row rows[] = {
        {"postgresql://item/db", "DATABASE_URL=postgres://env/db\n", "postgresql://item/db"},
        {"redis://item", "DATABASE_URL=postgres://env/db\n", "postgres://env/db"},
        {std::nullopt, "DATABASE_URL=mysql://env/db\n", std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const Row& row : rows) {
        ProjectFolder project;
        project.write(".env", row.env);
        EXPECT_EQ(agents::database_url_for(row.item, project.dir()), row.url) << row.env;
    }
}

}  // namespace
