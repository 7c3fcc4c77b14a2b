/*
 * Runs the licence classifier over fixed texts and compares its class and canonical text with what
 * a table expects. The table covers whole expressions, which go through license_class and
 * canonical_license. Direct calls then check classify_license, which gives a class with an
 * optional identifier, and the helpers that split and order names. The last test adds identifiers
 * whose class must hold alone and inside an expression. The tests only read constants, so they can
 * run in any order.
 */
#include "space/license/classify.h"

#include <gtest/gtest.h>

using license::LicenseClass;

namespace {

struct Case {
    const char* text;
    LicenseClass license_class;  // of the whole expression
    const char* canonical;
};

// One-letter names keep each row on one line; the tests at the end of the file use them too.
constexpr LicenseClass P = LicenseClass::Permissive, W = LicenseClass::WeakCopyleft, S = LicenseClass::StrongCopyleft,
                       N = LicenseClass::NetworkCopyleft, X = LicenseClass::Proprietary, U = LicenseClass::Unknown;

// The rows pin the order of the rules. The bare "MIT-0" keeps its identifier, but "MIT-0 License"
// falls to "MIT". Plain alternatives are sorted and lose duplicates, so "MIT/MIT" becomes "MIT",
// while a text with AND, WITH or an unbalanced parenthesis comes back as written. An OR counts as
// its mildest part and an AND as its strictest: MIT with GPL-3.0 is P under OR and S under AND. In
// "GPL-3.0 WITH GCC-exception-3.1 OR Proprietary" the exception first lowers S to W, and W then
// wins over X.
const Case kCases[] = {
    {"", U, "None given"},
    {"   ", U, "None given"},
    {"( )", U, "None given"},
    {"MIT", P, "MIT"},
    {"MIT License", P, "MIT"},
    {"Expat", P, "MIT"},
    {"MIT-0", P, "MIT-0"},
    {"MIT-0 License", P, "MIT"},
    {"UNLICENSED", X, "Proprietary"},
    {"Unlicense", P, "Unlicense"},
    {"The Unlicense", P, "Unlicense"},
    {"Commercial", X, "Proprietary"},
    {"MIT but commercial use needs a licence", X, "Proprietary"},
    {"AGPL-1.0", N, "AGPL-1.0"},
    {"GNU AGPLv3", N, "AGPL-3.0"},
    {"GNU Affero General Public License", N, "AGPL-3.0"},
    {"SSPL", N, "SSPL-1.0"},
    {"LGPL-2.0-or-later", W, "LGPL-2.0"},
    {"LGPL", W, "LGPL-2.1"},
    {"LGPL-3.0", W, "LGPL-3.0"},
    {"GPL", S, "GPL"},
    {"GPL-3.0-or-later", S, "GPL-3.0"},
    {"GPL-2.0+", S, "GPL-2.0"},
    {"MPL-2.0", W, "MPL-2.0"},
    {"EPL-1.0", W, "EPL-1.0"},
    {"CDDL-1.0", W, "CDDL-1.0"},
    {"Apache License, Version 2.0", P, "Apache-2.0"},
    {"Apache-1.1", P, "Apache-1.1"},
    {"BSD", P, "BSD"},
    {"0BSD", P, "0BSD"},
    {"New BSD License", P, "BSD-3-Clause"},
    {"Simplified BSD", P, "BSD-2-Clause"},
    {"FreeBSD", P, "BSD-2-Clause"},
    {"ISC", P, "ISC"},
    {"Public Domain", P, "Public domain"},
    {"CC0-1.0", P, "CC0-1.0"},
    {"PSF", P, "PSF-2.0"},
    {"Zlib", P, "Zlib"},
    {"Unknown Custom License", U, "Unknown Custom License"},
    {"https://example.org/licenses/MIT", P, "MIT"},
    // A rule's word counts only where no letter stands before it.
    {"SUBMITTED", U, "SUBMITTED"},
    {"REPLACED", U, "REPLACED"},
    {"Permits reuse", U, "Permits reuse"},
    // Alternatives and combinations.
    {"MIT/Apache-2.0", P, "Apache-2.0 OR MIT"},
    {"Apache-2.0 OR MIT", P, "Apache-2.0 OR MIT"},
    {"(MIT or Apache License 2.0)", P, "Apache-2.0 OR MIT"},
    {"mit/Apache-2.0", P, "Apache-2.0 OR MIT"},
    {"MIT/MIT", P, "MIT"},
    {"MIT OR GPL-3.0", P, "GPL-3.0 OR MIT"},
    {"MIT AND GPL-3.0", S, "MIT AND GPL-3.0"},
    {"MIT AND Zlib", P, "MIT AND Zlib"},
    {"(MIT OR Apache-2.0) AND Zlib", P, "(MIT OR Apache-2.0) AND Zlib"},
    // Parentheses group: the strictest part of a combination counts.
    {"(MIT OR GPL-3.0) AND AGPL-3.0", N, "(MIT OR GPL-3.0) AND AGPL-3.0"},
    {"AGPL-3.0 AND (MIT OR GPL-3.0)", N, "AGPL-3.0 AND (MIT OR GPL-3.0)"},
    {"MIT OR (GPL-3.0 AND AGPL-3.0)", P, "MIT OR (GPL-3.0 AND AGPL-3.0)"},
    {"(GPL-3.0 OR AGPL-3.0) AND MIT", S, "(GPL-3.0 OR AGPL-3.0) AND MIT"},
    // WITH binds before AND and OR.
    {"GPL-2.0 WITH Classpath-exception-2.0", W, "GPL-2.0 WITH Classpath-exception-2.0"},
    {"Apache-2.0 WITH LLVM-exception", P, "Apache-2.0 WITH LLVM-exception"},
    {"GPL-2.0 WITH Classpath-exception-2.0 AND AGPL-3.0", N, "GPL-2.0 WITH Classpath-exception-2.0 AND AGPL-3.0"},
    {"GPL-3.0 WITH GCC-exception-3.1 OR Proprietary", W, "GPL-3.0 WITH GCC-exception-3.1 OR Proprietary"},
    // Unbalanced text still reads.
    {"(MIT AND GPL-3.0", S, "(MIT AND GPL-3.0"},
    {"MIT) OR GPL-3.0", P, "MIT) OR GPL-3.0"},
};

}  // namespace

TEST(LicenseClassifier, classes_and_canonical_texts) {
    for (const Case& c : kCases) {
        // All rows share the same two checks, so the trace is what tells which text failed. EXPECT
        // lets the remaining rows run after a failure.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(license::license_class(c.text), c.license_class);
        EXPECT_EQ(license::canonical_license(c.text), c.canonical);
    }
}

TEST(LicenseClassifier, one_licence_identifiers) {
    // Empty text is no error: it gives Unknown and no identifier.
    EXPECT_EQ(license::classify_license(""), (license::Classified{LicenseClass::Unknown, std::nullopt}));
    // The exception lowers the class from strong to weak copyleft. No identifier comes back, as a
    // bare "GPL-2.0" would hide the exception.
    EXPECT_EQ(license::classify_license("GPL-2.0-only WITH Classpath-exception-2.0"),
              (license::Classified{LicenseClass::WeakCopyleft, std::nullopt}));
    // A class without an identifier is a normal result. The table still expects "CDDL-1.0" as
    // canonical text, which is then the text itself.
    EXPECT_EQ(license::classify_license("CDDL-1.0"), (license::Classified{LicenseClass::WeakCopyleft, std::nullopt}));
    // Blanks around the text and its case don't matter, and the identifier comes back in its usual
    // capitals.
    EXPECT_EQ(license::classify_license(" lgpl-2.1 "), (license::Classified{LicenseClass::WeakCopyleft, "LGPL-2.1"}));
    // The LGPL's old name holds "General Public License" too, and is no GPL.
    for (const char* name : {"GNU Library General Public License", "GNU LIBRARY GENERAL PUBLIC LICENSE v2"})
        EXPECT_EQ(license::license_class(name), LicenseClass::WeakCopyleft) << name;
}

TEST(LicenseClassifier, split_on_word_keeps_slices_and_ignores_case) {
    using V = std::vector<std::string_view>;
    // The word matches in either case, and the blank on each side of it goes away with it.
    EXPECT_EQ(license::split_on_word("MIT or ISC", "OR"), (V{"MIT", "ISC"}));
    // Only one blank on each side belongs to the separator. Of the two before OR, the first stays
    // in the slice, so a caller that needs a bare name has to trim it.
    EXPECT_EQ(license::split_on_word("A  OR B", "OR"), (V{"A ", "B"}));
    // OR at the start of a longer word is no separator; text without a match comes back whole as
    // the single slice.
    EXPECT_EQ(license::split_on_word("ORACLE", "OR"), (V{"ORACLE"}));
    EXPECT_TRUE(license::license_name_less("Apache-2.0", "mit"));
    // A name that is the beginning of another sorts before it.
    EXPECT_TRUE(license::license_name_less("MIT", "MIT-0"));
    // Names that are equal but for case must not count as less, as sorting needs a strict order.
    EXPECT_FALSE(license::license_name_less("mit", "MIT"));
}

// Every identifier of the SPDX list has its class, also where the word
// rules know none or read the wrong word first; the rules' own identifiers
// stay where they agree.
TEST(LicenseClassifier, spdx_identifiers_have_their_class) {
    using license::Classified;
    // An identifier counts only as a whole, in any case: "beerware" is known, but "AFL-3.0
    // License" matches neither the list nor a word rule and stays Unknown. "BSD-3-Clause-Clear"
    // keeps the identifier "BSD-3-Clause", since the class is the same either way.
    const struct {
        const char* id;
        Classified want;
    } cases[] = {
        {"AFL-3.0", {P, std::nullopt}},
        {"NTP", {P, std::nullopt}},
        {"TCL", {P, std::nullopt}},
        {"Beerware", {P, std::nullopt}},
        {"beerware", {P, std::nullopt}},
        {"CPL-1.0", {W, std::nullopt}},
        {"APSL-2.0", {W, std::nullopt}},
        {"CPAL-1.0", {W, std::nullopt}},
        {"NPL-1.1", {W, std::nullopt}},
        {"Sleepycat", {S, std::nullopt}},
        {"QPL-1.0", {S, std::nullopt}},
        {"copyleft-next-0.3.1", {S, std::nullopt}},
        {"GFDL-1.3-or-later", {S, std::nullopt}},
        {"RPL-1.5", {N, std::nullopt}},
        {"CC-BY-NC-SA-4.0", {X, std::nullopt}},
        {"BUSL-1.1", {X, std::nullopt}},
        // The GPL rule reads these first; they are no GPL.
        {"BSD-Source-alt-GPL", {P, std::nullopt}},
        {"CNRI-Python-GPL-Compatible", {P, std::nullopt}},
        {"GPL-2.0-with-classpath-exception", {W, std::nullopt}},
        {"mplus", {P, std::nullopt}},
        {"GPL-3.0-or-later", {S, "GPL-3.0"}},
        {"BSD-3-Clause-Clear", {P, "BSD-3-Clause"}},
        {"Zlib", {P, std::nullopt}},
        {"AFL-3.0 License", {U, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(license::classify_license(c.id), c.want) << c.id;
    // Listed identifiers also count inside expressions: AND takes the stricter S here, and the OR
    // below takes W over N.
    EXPECT_EQ(license::license_class("MIT AND Sleepycat"), S);
    EXPECT_EQ(license::license_class("RPL-1.5 OR CPL-1.0"), W);
    EXPECT_EQ(license::canonical_license("Beerware"), "Beerware");
}
