#include "plat/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(AutostartWindows, TheRunValueHoldsTheQuotedProgramPathAndGoesAgain) {
    plat::set_autostart(false);
    EXPECT_FALSE(plat::autostart_enabled());
    plat::set_autostart(true);
    EXPECT_TRUE(plat::autostart_enabled());
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"tessaloo zen",
                           RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    std::wstring text(value);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.front(), L'"');
    EXPECT_EQ(text.back(), L'"');
    plat::set_autostart(false);
    EXPECT_FALSE(plat::autostart_enabled());
}

}  // namespace
