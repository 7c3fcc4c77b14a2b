#include "plat/seal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "tests/plat/env_fixture.h"

namespace {

// A settings folder of the test's own, so the user's real key is never touched.
class SealTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tessaloo-seal-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "a");
        std::filesystem::create_directories(dir_ / "b");
        use("a");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void use(const std::string& who) { env_.set("TESSALOO_DIR", core::path_to_utf8(dir_ / who)); }

    std::filesystem::path dir_;
    ScopedEnv env_;
};

}  // namespace

TEST_F(SealTest, sealed_bytes_open_to_the_same_bytes) {
    for (std::string secret : {std::string("sk-live-123"), std::string("\0binary\xFF", 8), std::string(100000, 'x')}) {
        auto sealed = plat::seal_data(secret, true);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->find(secret.substr(0, 8)), std::string::npos);  // not kept in the clear
        auto opened = plat::seal_data(*sealed, false);
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, secret);
    }
}

TEST_F(SealTest, bytes_not_sealed_or_damaged_open_to_nothing) {
    EXPECT_FALSE(plat::seal_data("plain text that was never sealed, long enough to look like a blob", false));
    EXPECT_FALSE(plat::seal_data("", false));
    auto sealed = plat::seal_data("secret", true);
    ASSERT_TRUE(sealed);
    std::string damaged = *sealed;
    damaged[damaged.size() - 1] ^= 1;
    EXPECT_FALSE(plat::seal_data(damaged, false));
}

TEST_F(SealTest, input_of_four_gibibytes_is_refused) {
    char byte = 0;
    // Never read: the length alone must refuse it.
    std::string_view huge(&byte, std::size_t{1} << 32);
    EXPECT_FALSE(plat::seal_data(huge, true));
    EXPECT_FALSE(plat::seal_data(huge, false));
}
