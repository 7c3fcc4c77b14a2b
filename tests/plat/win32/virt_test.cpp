// What this machine offers virtual machines: the WSL distributions are
// those registered for this user, by their stored names. The user's own
// registry stays untouched: its current-user branch is pointed at a key of
// the test's own.

#include "plat/virt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kStandIn[] = L"Software\\tessaloo-test-user";
constexpr wchar_t kLxss[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Lxss";

class StandInUser : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kStandIn);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kStandIn, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root_), ERROR_SUCCESS);
        overridden_ = true;
    }
    void TearDown() override {
        if (overridden_) RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (root_) RegCloseKey(root_);
        RegDeleteTreeW(HKEY_CURRENT_USER, kStandIn);
    }

    // A distribution's key under Lxss; no name when `name` is null.
    void register_distribution(const wchar_t* id, const wchar_t* name) {
        const std::wstring path = std::wstring(kLxss) + L"\\" + id;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (name)
            RegSetValueExW(key, L"DistributionName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                           static_cast<DWORD>((wcslen(name) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    HKEY root_ = nullptr;
    bool overridden_ = false;
};

}  // namespace

TEST_F(StandInUser, no_wsl_registration_gives_no_distributions) {
    EXPECT_TRUE(plat::wsl_distribution_names().empty());
}

TEST_F(StandInUser, the_registered_distributions_come_by_their_names) {
    register_distribution(L"{0a}", L"Ubuntu-22.04");
    register_distribution(L"{0b}", nullptr);  // a half-made registration has no name
    register_distribution(L"{0c}", L"tessaloo");
    register_distribution(L"{0d}", L"D\u00E9bian");
    EXPECT_EQ(plat::wsl_distribution_names(), (std::vector<std::string>{"Ubuntu-22.04", "tessaloo", "D\xC3\xA9" "bian"}));
}
