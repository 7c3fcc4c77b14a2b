#include "plat/search_path.h"

#include <gtest/gtest.h>

#include "../env_fixture.h"

namespace {

TEST(RefreshedPathWindows, RegistryValuesComeFirstAndRepeatsOfAnyCaseGo) {
    ScopedEnv env;
    env.set("PATH", "C:\\tessaloo-a;;c:\\TESSALOO-A; C:\\tessaloo-b ");
    std::string path = plat::refreshed_path();
    const std::string tail = ";C:\\tessaloo-a;C:\\tessaloo-b";
    ASSERT_GE(path.size(), tail.size());
    // The machine's Path (the system folder at least) precedes the process's own entries.
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
    EXPECT_EQ(path.find(";;"), std::string::npos);
    EXPECT_EQ(path.find("TESSALOO-A"), std::string::npos);
}

}  // namespace
