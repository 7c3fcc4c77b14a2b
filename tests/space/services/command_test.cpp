// The prepared process of a service's command.
#include "space/services/launch.h"

#include <gtest/gtest.h>

#include "plat/cmdline.h"
#include "plat/host.h"
#include "plat/search_path.h"

namespace {

// If a name is set more than once the last value is returned, and nullopt if it is not set at all,
// which differs from being set to an empty text.
std::optional<std::string> value_of(const plat::EnvChanges& env, std::string_view name) {
    std::optional<std::string> found;
    for (const auto& [key, value] : env)
        if (key == name) found = value;
    return found;
}

TEST(ServiceCommand, the_text_reaches_the_command_processor_unchanged) {
    // Quotes, spaces and && are what would be lost or changed if the text were split into
    // arguments and put together again.
    const std::vector<std::string> texts = {
        R"(npm run dev)",
        R"(echo "a b" && node "my server.js" --flag="x y")",
        R"(pnpm build && pnpm start)",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const plat::PipedLaunch launch = services::service_command(text, "/work/project/web", std::nullopt);
        EXPECT_EQ(launch.command_line, text);
        EXPECT_EQ(launch.folder, "/work/project/web");
        EXPECT_TRUE(launch.null_input);
        // The whole text gets one more pair of quotes. With /s, cmd.exe strips just the first and
        // the last quote, so the quotes inside the command survive.
        EXPECT_EQ(plat::command_processor_line(*launch.command_line), "cmd.exe /d /s /c \"" + text + "\"");
    }
}

TEST(ServiceCommand, colours_off_and_the_refreshed_path) {
    const plat::PipedLaunch launch = services::service_command("go run .", "/p", std::nullopt);
    // Programs differ in which of these two they look at, so both are set.
    EXPECT_EQ(value_of(launch.env, "FORCE_COLOR"), "0");
    EXPECT_EQ(value_of(launch.env, "NO_COLOR"), "1");
    EXPECT_EQ(value_of(launch.env, "PATH"), plat::refreshed_path());
    // An inherited DATABASE_URL is left as it is.
    for (const auto& [key, value] : launch.env) EXPECT_NE(key, "DATABASE_URL");
}

TEST(ServiceCommand, a_managed_postgres_comes_first_on_path_with_its_url) {
    // The second value is the folder of the server's own programs; it goes in front of PATH so
    // that they are found before any other Postgres.
    const services::DatabaseEnvironment database{"postgres://localhost:5433/app", "/pg/16/bin"};
    const plat::PipedLaunch launch = services::service_command("npm run dev", "/p", database);
    EXPECT_EQ(value_of(launch.env, "DATABASE_URL"), "postgres://localhost:5433/app");
    // The separator comes from the platform's rules, so the same check holds where PATH is split
    // at ";" and where it is split at ":".
    EXPECT_EQ(value_of(launch.env, "PATH"),
              "/pg/16/bin" + std::string(1, plat::command_rules().path_list_separator) + plat::refreshed_path());
}

}  // namespace
