/*
 * Pins down how a tool's version requirement is read and judged. The table puts ranges against
 * installed versions, with a third answer for what cannot be judged, and the tests after it cover
 * the reading of a single version and the picking of a version number out of a range. The last
 * test joins these with probe results: a requirement is matched to its tool's probe, and the
 * outcome becomes the status and the version found.
 */
#include "space/scan/version.h"

#include <gtest/gtest.h>

#include "space/scan/requirement.h"

namespace scan {
namespace {

struct Case {
    const char* range;
    const char* installed;
    Satisfaction want;
};

// Holds no state; it only lets each Case run, and fail, as a test of its own.
class SatisfiesTable : public testing::TestWithParam<Case> {};

TEST_P(SatisfiesTable, judges_the_installed_version_against_the_range) {
    const Case& c = GetParam();
    EXPECT_EQ(satisfies(c.range, c.installed), c.want) << '"' << c.range << "\" with " << c.installed;
}

constexpr auto Y = Satisfaction::Yes;
constexpr auto N = Satisfaction::No;
constexpr auto T = Satisfaction::CannotTell;

INSTANTIATE_TEST_SUITE_P(Ranges, SatisfiesTable,
                         testing::Values(Case{">=18", "18.0.0", Y}, Case{">18", "18.19.1", N}, Case{">18", "19.0.0", Y},
                                         Case{">1.2", "1.2.5", N}, Case{">1.2", "1.3.0", Y},
                                         Case{"<=1.2", "1.2.9", Y}, Case{"<=1.2", "1.3.0", N},
                                         Case{"<2", "1.99.0", Y}, Case{"<2", "2.0.0", N},
                                         Case{"^0.2.3", "0.2.9", Y}, Case{"^0.2.3", "0.3.0", N},
                                         Case{"^0.0.3", "0.0.3", Y}, Case{"^0.0.3", "0.0.4", N},
                                         Case{"^1.2", "1.9.0", Y}, Case{"^1.2", "2.0.0", N}, Case{"^1.2", "1.1.9", N},
                                         Case{"~1.2.3", "1.2.9", Y}, Case{"~1.2.3", "1.3.0", N}, Case{"~1", "1.9", Y},
                                         Case{"~=3.10", "3.12", Y}, Case{"~=3.10", "4.0", N},
                                         Case{"~=3.10.2", "3.10.9", Y}, Case{"~=3.10.2", "3.11.0", N},
                                         Case{">=3.8, <4", "3.12.1", Y}, Case{">=3.8 <3.10", "3.12.1", N},
                                         Case{">= 3.8", "3.9.0", Y}, Case{"> = 3.8", "3.9.0", Y},
                                         Case{"18 || 20", "20.11.1", Y}, Case{"18 || 20", "19.0.0", N},
                                         Case{"18 ||", "9.0.0", Y}, Case{"20", "20.11.1", Y}, Case{"20.10", "20.11.1", N},
                                         Case{"1.x", "1.4.0", Y}, Case{"1.x.5", "1.7.5", Y}, Case{"1.x.5", "1.7.4", N},
                                         Case{"!=3.9", "3.9.4", N}, Case{"!=3.9", "3.10.0", Y}, Case{"==3.11.*", "3.11.2", Y},
                                         Case{"v20.11.1", "20.11.1", Y}, Case{"lts/iron", "20.11.1", T},
                                         Case{">=18 || nonsense", "18.0.0", T}, Case{"! 3", "3.0.0", T},
                                         Case{"", "not a version", Y}, Case{"*", "not a version", Y},
                                         Case{">=18", "not a version", T}));

TEST(ParseVersion, reads_numbers_wildcards_and_stops_after_a_suffix) {
    using P = VersionPart;
    // Spaces, either case of v and an equals sign are all skipped before the first number.
    EXPECT_EQ(parse_version(" vV=1.2.3 "), (ParsedVersion{{P{1}, P{2}, P{3}}}));
    // A wildcard part carries the number 0 and a flag, so it is not equal to a plain 0.
    EXPECT_EQ(parse_version("1.x"), (ParsedVersion{{P{1}, P{0, true}}}));
    // The digits before a suffix still count: 0rc1 gives the part 0, and reading stops there.
    EXPECT_EQ(parse_version("3.12.0rc1"), (ParsedVersion{{P{3}, P{12}, P{0}}}));
    EXPECT_EQ(parse_version("3-beta.4"), (ParsedVersion{{P{3}}}));
    // The largest unsigned 64-bit number is still read. One more, in the list below, gives no
    // version instead of wrapping round to 0.
    EXPECT_EQ(parse_version("18446744073709551615"), (ParsedVersion{{P{18446744073709551615ull}}}));
    // An empty part spoils the whole version, whether it stands first, in the middle or last:
    // "1.2." is not read as 1.2.
    for (const char* none : {"", "  v ", "stable", "1..2", "1.2.", "18446744073709551616", ".5"})
        EXPECT_EQ(parse_version(none), std::nullopt) << none;
}

TEST(WantedVersion, takes_the_first_run_of_digits_and_dots) {
    EXPECT_EQ(wanted_version(">=3.10"), "3.10");
    EXPECT_EQ(wanted_version("^20.11.1"), "20.11.1");
    // A dot at the end of the run is dropped, so the result can be read as a version;
    // parse_version refuses "18.".
    EXPECT_EQ(wanted_version("v18."), "18");
    // The run stops at the hyphen, so only the year is taken from the date.
    EXPECT_EQ(wanted_version("nightly-2024-01-02"), "2024");
    EXPECT_EQ(wanted_version("lts/iron"), std::nullopt);
    EXPECT_EQ(wanted_version(""), std::nullopt);
}

TEST(RequirementStatus, follows_the_first_probe_of_the_tool) {
    const ToolRequirement node{Tool::Node, ">=20", ".nvmrc"};
    // Node is listed twice on purpose. The first entry, 18.19.0, fails >=20 and the second,
    // 22.0.0, would pass, so the Mismatch expected below proves that the first one decides.
    const std::vector<ProbeResult> probes{{Tool::Python, "3.12.1"}, {Tool::Node, "18.19.0"}, {Tool::Node, "22.0.0"}};
    // No probes at all, an empty list and a list without the tool are one and the same: NotRead,
    // with no version.
    EXPECT_EQ(requirement_status(node, std::nullopt), (RequirementStatus{RuntimeStatus::NotRead, std::nullopt}));
    EXPECT_EQ(requirement_status(node, std::vector<ProbeResult>{}), (RequirementStatus{RuntimeStatus::NotRead, std::nullopt}));
    EXPECT_EQ(requirement_status({Tool::Rust, "", ""}, probes), (RequirementStatus{RuntimeStatus::NotRead, std::nullopt}));
    EXPECT_EQ(requirement_status(node, probes), (RequirementStatus{RuntimeStatus::Mismatch, "18.19.0"}));
    EXPECT_EQ(requirement_status({Tool::Python, "~=3.10", "pyproject.toml"}, probes),
              (RequirementStatus{RuntimeStatus::Satisfied, "3.12.1"}));
    // A range that cannot be judged is not held against the tool: satisfies has CannotTell for
    // lts/iron in the table above, yet the status here is Satisfied.
    EXPECT_EQ(requirement_status({Tool::Node, "lts/iron", ".nvmrc"}, probes),
              (RequirementStatus{RuntimeStatus::Satisfied, "18.19.0"}));
    // A probe that ran but found no version means Missing, unlike a tool with no probe in the
    // list, which is NotRead.
    EXPECT_EQ(requirement_status({Tool::Go, "1.22", "go.mod"}, std::vector<ProbeResult>{{Tool::Go, std::nullopt}}),
              (RequirementStatus{RuntimeStatus::Missing, std::nullopt}));
}

}  // namespace
}  // namespace scan
