#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "plat/dispatch.h"
#include "plat/win32/window_state.h"

namespace {

std::vector<std::string> typed(const std::vector<WPARAM>& units) {
    std::vector<std::string> texts;
    plat::install_app_handler([&](const plat::WindowEvent& e) {
        if (auto* in = std::get_if<plat::ev::Input>(&e)) texts.push_back(std::get<std::string>(in->value));
        return plat::LoopControl::wait();
    });
    for (WPARAM unit : units) plat::win32::text_input_procedure(nullptr, WM_CHAR, unit, 0);
    plat::drop_app_handler();
    return texts;
}

TEST(CharacterMessages, PairsBecomeOneCharacterAndControlsNeverText) {
    EXPECT_EQ(typed({0xD83D, 0xDE00}), (std::vector<std::string>{"\xF0\x9F\x98\x80"}));
    EXPECT_EQ(typed({L'a', L'\r', L'\t', 0x7F, 0x85, 0x20AC}), (std::vector<std::string>{"a", "\xE2\x82\xAC"}));
    EXPECT_TRUE(typed({0xDE00}).empty());  // a low half alone
}

}  // namespace
