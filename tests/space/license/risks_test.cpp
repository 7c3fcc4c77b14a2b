/*
 * Checks which licences lead to a warning for which kind of project. A matrix runs risk_text over
 * group classes, project classes and the served flag and compares the exact sentences. Further
 * tests show how license_risk drops development packages, how license_risks collects the warnings
 * of several groups, and which class judged_class gives a project without a known licence. All
 * input is built in memory, so no project folder is needed.
 */
#include "space/license/risks.h"

#include <gtest/gtest.h>

using license::LicenseClass;

namespace {

constexpr LicenseClass P = LicenseClass::Permissive, W = LicenseClass::WeakCopyleft, S = LicenseClass::StrongCopyleft,
                       N = LicenseClass::NetworkCopyleft, X = LicenseClass::Proprietary, U = LicenseClass::Unknown,
                       L = LicenseClass::LocalPath, None = LicenseClass::None;

// The expected sentences are repeated here word for word, so a change of wording has to be made in
// both places.
constexpr const char* T1 = "a GPL library in a permissive project: shipping it makes the whole program GPL";
constexpr const char* T2 = "an AGPL library in a permissive project: shipping it makes the whole program AGPL";
constexpr const char* T3 = "a GPL library in a closed project: shipping it means publishing your source under the GPL";
constexpr const char* T4 = "an AGPL library in a closed project: shipping it means publishing your source under the AGPL";
constexpr const char* T5 = "AGPL in a served app: everyone who uses it over the network may ask for your source";
constexpr const char* T6 = "not licensed to others: its owner hasn't said you may use it";
constexpr const char* T7 = "a license that isn't known: check what it allows before you ship";

struct Row {
    LicenseClass group;
    bool served;
    // The text for a project of each class: Permissive, WeakCopyleft,
    // StrongCopyleft, NetworkCopyleft, Proprietary, Unknown, LocalPath, None.
    const char* texts[8];
};

// A null entry, and so an empty list, means no warning. GPL groups give the same result served or
// not and are silent in strong and network copyleft projects. A served AGPL group also warns in a
// GPL project, and only a network copyleft project stays silent. Proprietary and unknown groups
// warn everywhere. Projects of class Unknown, LocalPath or None get the texts of a closed project.
const Row kMatrix[] = {
    {S, false, {T1, T1, nullptr, nullptr, T3, T3, T3, T3}},
    {S, true, {T1, T1, nullptr, nullptr, T3, T3, T3, T3}},
    {N, true, {T5, T5, T5, nullptr, T5, T5, T5, T5}},
    {N, false, {T2, T2, nullptr, nullptr, T4, T4, T4, T4}},
    {X, false, {T6, T6, T6, T6, T6, T6, T6, T6}},
    {U, true, {T7, T7, T7, T7, T7, T7, T7, T7}},
    {P, true, {}},
    {W, true, {}},
    {L, true, {}},
};

// The order must match the columns of Row::texts, since one index runs through both.
constexpr LicenseClass kProjects[8] = {P, W, S, N, X, U, L, None};

// The class is set directly, so the made-up licence name is never classified and each test picks
// its class freely.
license::LicenseGroup group(LicenseClass c, std::vector<std::pair<const char*, bool>> packages) {
    license::LicenseGroup g{"Some-1.0", {}, c};
    for (const auto& [name, dev] : packages) g.packages.push_back({name, "1.0", "Some-1.0", "npm", dev});
    return g;
}

}  // namespace

TEST(LicenseRisks, matrix_of_group_and_project_classes) {
    // Nine rows with eight project classes give 72 combinations.
    for (const Row& row : kMatrix)
        for (int p = 0; p < 8; ++p) {
            // A scoped enum has no stream output of its own, hence the casts to int.
            SCOPED_TRACE(testing::Message() << "group " << int(row.group) << " served " << row.served << " project "
                                            << int(kProjects[p]));
            auto text = license::risk_text(kProjects[p], row.served, row.group);
            if (row.texts[p]) {
                // ASSERT, because the next line reads the value.
                ASSERT_TRUE(text);
                EXPECT_EQ(*text, row.texts[p]);
            } else {
                EXPECT_FALSE(text);
            }
        }
}

TEST(LicenseRisks, only_shipped_packages_count) {
    // When every package is for development only, even a GPL group gives no warning.
    EXPECT_FALSE(license::license_risk(P, false, group(S, {{"a", true}, {"b", true}})));
    // One shipped package is enough for the warning, which then names only that one and leaves "a"
    // out.
    EXPECT_EQ(license::license_risk(P, false, group(S, {{"a", true}, {"b", false}})),
              (license::LicenseRisk{"Some-1.0", T1, {"b"}}));
    const std::vector<license::LicenseGroup> groups{group(P, {{"x", false}}), group(U, {{"y", false}}), group(L, {{"z", false}})};
    // Permissive and local groups add no entry, so three groups give a single risk.
    EXPECT_EQ(license::license_risks(S, false, groups), (std::vector<license::LicenseRisk>{{"Some-1.0", T7, {"y"}}}));
}

TEST(LicenseRisks, a_project_without_a_known_licence_is_judged_closed) {
    license::LicenseReport report;
    // A fresh report has no licence and is judged like a closed project, the stricter reading.
    EXPECT_EQ(license::judged_class(report), X);
    report.license = "Custom thing";
    report.license_class = U;
    // A licence text alone doesn't help: as long as its class is Unknown the project counts as
    // closed. Once the class is known, it is used as it is.
    EXPECT_EQ(license::judged_class(report), X);
    report.license_class = W;
    EXPECT_EQ(license::judged_class(report), W);
}
