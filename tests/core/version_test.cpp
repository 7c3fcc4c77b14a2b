#include "core/version.h"

#include <gtest/gtest.h>

TEST(VersionSatisfies, ranges_against_versions) {
    using core::VersionFit;
    struct Case {
        std::string_view range, version;
        VersionFit fit;
    };
    const Case cases[] = {
        {">=20", "v22.3.0", VersionFit::Yes},  {">=20", "18.19.1", VersionFit::No},
        {">=20", "20", VersionFit::Yes},       {">=9", "9.15.4", VersionFit::Yes},
        {"~3.12", "3.12.4", VersionFit::Yes},  {"~3.12", "3.13.0", VersionFit::No},
        {"~3.12", "3.11.9", VersionFit::No},   {"^1.2", "1.9.0", VersionFit::Yes},
        {"^1.2", "2.0.0", VersionFit::No},     {"^0.2", "0.3.0", VersionFit::No},
        {">=1.1", "1.1.38", VersionFit::Yes},  {"<2 || >=3", "3.1", VersionFit::Yes},
        {"<2 || >=3", "2.5", VersionFit::No},  {">=1 <2", "1.5", VersionFit::Yes},
        {">=1 <2", "2.0", VersionFit::No},     {"22", "22.3.1", VersionFit::Yes},
        {"=22.3", "22.4", VersionFit::No},     {"", "anything", VersionFit::Yes},
        {"*", "", VersionFit::Yes},            {">=20", "unknown", VersionFit::Unreadable},
        {">=20", "", VersionFit::Unreadable},  {"bogus", "1.0", VersionFit::No},
        {">=2", "2.1.4-beta", VersionFit::Yes},
    };
    for (const Case& c : cases) EXPECT_EQ(core::version_satisfies(c.range, c.version), c.fit) << c.range << " " << c.version;
}
