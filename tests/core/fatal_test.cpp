/*
 * Checks the text of a fatal report and that a replaced handler can still be called by the one
 * wrapping it.
 */
#include "core/fatal.h"

#include <gtest/gtest.h>

namespace {

TEST(Fatal, ReportNamesThePlaceThenTheMessage) {
    EXPECT_EQ(core::fatal_report_text({"app/main.cpp", 12, 5, "cannot create the window"}),
              "fatal error at app/main.cpp:12:5:\ncannot create the window");
}

TEST(Fatal, AWrappingHandlerCanCallTheOneItReplaced) {
    std::vector<std::string> calls;
    core::set_fatal_handler([&](const core::FatalReport& r) { calls.push_back("inner " + r.message); });
    core::FatalHandler inner = core::take_fatal_handler();
    core::set_fatal_handler([&, inner](const core::FatalReport& r) {
        calls.push_back("outer " + r.message);
        inner(r);
    });
    core::report_fatal({"f.cpp", 1, 1, "boom"});
    // The handler captures the local calls vector by reference, so it must be uninstalled before
    // this test returns.
    core::set_fatal_handler(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer boom", "inner boom"}));
}

}  // namespace
