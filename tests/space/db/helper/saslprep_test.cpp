// The preparation of SCRAM passwords: what it maps, what NFKC makes of it,
// and what it leaves unprepared.

#include <gtest/gtest.h>

#include "space/db/helper/saslprep.h"

namespace {

// Runs a table of passwords through saslprep and compares each result byte for byte: the first
// part of the table holds passwords that are mapped, normalized or pass unchanged, the second
// those that preparation refuses, which must come back exactly as they went in.
TEST(Saslprep, maps_normalizes_and_leaves_refused_passwords_as_they_are) {
    struct Case {
        const char* name;
        std::string password;
        std::string prepared;
    };
    // Marks are put in order before they compose: in a, U+0307, U+0323 the dot below has the lower
    // combining class, so it moves ahead and joins the a as U+1EA1, and U+0307 is left over. The
    // literal is split after \x07 because a hex escape would otherwise take the b as another
    // digit.
    const std::vector<Case> cases = {
        {"ASCII", "pencil", "pencil"},
        {"ASCII control, kept as ASCII is", "a\x07" "b", "a\x07" "b"},
        {"roman numeral nine", "\u2168-caf\u00e9", "IX-caf\u00e9"},
        {"decomposed accent composed", "cafe\u0301", "caf\u00e9"},
        {"soft hyphen dropped", "I\u00adX", "IX"},
        {"no-break space to space", "a\u00a0b", "a b"},
        {"ideographic space to space", "a\u3000b", "a b"},
        {"zero-width space, listed as a space and as nothing, to space", "a\u200bb", "a b"},
        {"zero-width space alone to space", "\u200b", " "},
        {"zero-width joiner dropped", "a\u200db", "ab"},
        {"ligature", "\ufb01x", "fix"},
        {"feminine ordinal", "\u00aa", "a"},
        {"marks put in order and composed", "a\u0307\u0323", "\u1ea1\u0307"},
        {"two accents, one composed", "e\u0301\u0301", "\u00e9\u0301"},
        {"angstrom sign", "\u212b", "\u00c5"},
        {"Hangul jamo composed", "\u1112\u1161\u11ab", "\ud55c"},
        {"Hangul syllable kept", "\ud55c\uae00", "\ud55c\uae00"},
        {"full-width letters", "\uff30\uff47", "Pg"},
        {"right-to-left alone", "\u05d0\u05d1", "\u05d0\u05d1"},
        // Refused: used unprepared.
        {"control character", "\u00e9\u0007", "\u00e9\u0007"},
        {"unassigned code point", "\u00e9\u0378", "\u00e9\u0378"},
        {"private use", "\u00e9\ue000", "\u00e9\ue000"},
        {"right-to-left mixed with left-to-right", "\u05d0a\u05d1", "\u05d0a\u05d1"},
        {"right-to-left not ending with it", "\u05d0\u0661x\u00e9", "\u05d0\u0661x\u00e9"},
        {"soft hyphen alone: nothing left", "\u00ad", "\u00ad"},
        {"only what maps to nothing", "\u00ad\u200c\ufeff", "\u00ad\u200c\ufeff"},
        {"not UTF-8", "caf\xe9", "caf\xe9"},
        {"cut UTF-8", "caf\xc3", "caf\xc3"},
        {"overlong UTF-8", "\xc0\xaf\u00e9", "\xc0\xaf\u00e9"},
    };
    // The name is printed because a password here may be invisible or not valid UTF-8.
    for (const Case& c : cases) EXPECT_EQ(dbhelper::saslprep(c.password), c.prepared) << c.name;
}

}  // namespace
