// Where .env stands, with the real git deciding whether it is ignored.

#include <gtest/gtest.h>

#include <fstream>

#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/pg/url.h"
#include "tests/app/tempdir.h"

TEST(PostgresEnvCheck, git_decides_whether_a_dotenv_without_a_url_is_ignored) {
    const auto git = plat::find_program_on_path("git");
    if (!git) GTEST_SKIP() << "git is not installed";
    TempDir outside_repo;
    TempDir repo;
    plat::CapturePlan init;
    init.program = *git;
    init.args = {"init", "-q", repo.text()};
    auto made = plat::run_captured(init, std::chrono::minutes(1));
    ASSERT_TRUE(made && made->exit_code == 0);

    using pg::EnvState;
    // Outside a repository git gives no answer: counted as not ignored.
    EXPECT_EQ(pg::check_env(outside_repo.text(), "u").state, EnvState::NoUrlNotIgnored);
    EXPECT_FALSE(pg::check_env(outside_repo.text(), "u").exists);
    EXPECT_EQ(pg::check_env(repo.text(), "u").state, EnvState::NoUrlNotIgnored);

    std::ofstream(repo.path / ".gitignore") << ".env\n";
    std::ofstream(repo.path / ".env") << "PORT=1\n";
    const pg::EnvCheck ignored = pg::check_env(repo.text(), "u");
    EXPECT_EQ(ignored.state, EnvState::NoUrlIgnored);
    EXPECT_TRUE(ignored.exists);

    std::ofstream(repo.path / ".env", std::ios::app) << "DATABASE_URL=postgresql://a\n";
    EXPECT_EQ(pg::check_env(repo.text(), "postgresql://a").state, EnvState::SameUrl);
    EXPECT_EQ(pg::check_env(repo.text(), "postgresql://b").state, EnvState::OtherUrl);
}
