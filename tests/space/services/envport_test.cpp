// The port a service is told to use before it runs.
#include "space/services/envport.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

namespace {

// The three sources are tried in order, and a value that is no usable port passes the question on
// instead of ending it: "auto" in the environment with PORT=3000 in the project's .env gives 3000.
TEST(ConfiguredPort, the_environment_wins_over_the_folder_s_env_file_which_wins_over_the_project_s) {
    struct Case {
        const char* what;
        std::optional<std::string> environment;
        const char* folder_env;   // nullptr: no api/.env
        const char* project_env;  // nullptr: no .env
        std::optional<std::uint16_t> port;
    };
    // A usable value is plain digits from 1 to 65535: 70000 is too large, "30a0" has a letter,
    // "+3000" has a sign, and 0 is refused.
    const Case cases[] = {
        {"the project's .env", std::nullopt, nullptr, "DATABASE_URL=x\nPORT=3000\n", 3000},
        {"quoted, with a comment", std::nullopt, nullptr, "export PORT=\"4100\" # api\n", 4100},
        {"the folder's .env first", std::nullopt, "PORT=8000\n", "PORT=3000\n", 8000},
        {"the environment first", "5000", "PORT=8000\n", "PORT=3000\n", 5000},
        {"an environment value that is no port", "auto", nullptr, "PORT=3000\n", 3000},
        {"no port anywhere", std::nullopt, "HOST=0.0.0.0\n", nullptr, std::nullopt},
        {"values out of range or not numbers", std::nullopt, "PORT=70000\n", "PORT=30a0\n", std::nullopt},
        {"zero and a sign", "0", "PORT=-3000\n", "PORT=+3000\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectFolder project;
        // Makes the api folder exist in every row, also in those without an api/.env.
        project.write("api/server.js", "");
        if (c.folder_env) project.write("api/.env", c.folder_env);
        if (c.project_env) project.write(".env", c.project_env);
        EXPECT_EQ(services::configured_port(c.environment, project.file("api"), project.dir()), c.port);
    }
}

}  // namespace
