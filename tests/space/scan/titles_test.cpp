/*
 * Checks the title, kind and side worked out for a project file. The title and the side come from
 * the path alone, while the kind may also depend on the text. One table runs whole paths through
 * all three functions, a second test looks at the stem helpers, and the last holds the path fixed
 * so that only the text can change the kind.
 */
#include "space/scan/titles.h"

#include <gtest/gtest.h>

namespace {

using scan::NodeKind;
using scan::Side;

// One file and the three answers expected for it. The text reaches only file_kind, so a row leaves
// it empty unless its kind should come from a route in the source.
struct FileCase {
    const char* path;
    const char* text;
    const char* title;
    NodeKind kind;
    Side side;
};

}  // namespace

TEST(FileTitles, title_kind_and_side_follow_path_and_text) {
    // Many rows differ from a neighbour in one thing. src/main.rs is Api with Router::new() in its
    // text and Logic with an empty main. Styles.CSS is not Static while styles.css is, so the
    // extension's case counts. An index or __init__ file takes its folder's name, a/b/index.ts
    // giving B, but with no folder above it __init__.py falls back to its own stem, Init. A name
    // with no letters to show, ---.ts, is kept whole.
    const FileCase cases[] = {
        {"src/routes/login/+page.svelte", "", "Login", NodeKind::Api, Side::Frontend},
        {"server/auth/session.ts", "", "Session", NodeKind::Auth, Side::Backend},
        {"web/src/App.vue", "", "App", NodeKind::Component, Side::Frontend},
        {"lib/math/Vector.rs", "", "Vector", NodeKind::Math, Side::Shared},
        {"src/main.rs", "let app = Router::new();", "Main", NodeKind::Api, Side::Shared},
        {"src/main.rs", "fn main() {}", "Main", NodeKind::Logic, Side::Shared},
        {"a/b/index.ts", "", "B", NodeKind::Feature, Side::Shared},
        {"a/index.ts", "", "A", NodeKind::Logic, Side::Shared},
        {"Styles.CSS", "", "Styles", NodeKind::Logic, Side::Shared},
        {"styles.css", "", "Styles", NodeKind::Static, Side::Frontend},
        {"---.ts", "", "---.ts", NodeKind::Logic, Side::Shared},
        {"src/user_profile.rs", "", "User profile", NodeKind::Logic, Side::Shared},
        {"app/[slug]/page.tsx", "", "Slug", NodeKind::Component, Side::Frontend},
        {"pkg/__init__.py", "", "Pkg", NodeKind::Lib, Side::Backend},
        {"__init__.py", "", "Init", NodeKind::Logic, Side::Backend},
        {"api/get-users.ts", "", "Get users", NodeKind::Api, Side::Backend},
        {"src/components/NavBar.tsx", "", "NavBar", NodeKind::Component, Side::Frontend},
        {"src/UserSession.go", "", "UserSession", NodeKind::Auth, Side::Backend},
        {"Src/Models/user.py", "", "User", NodeKind::Data, Side::Backend},
        {"src/x/y/Api/z.ts", "", "Z", NodeKind::Api, Side::Shared},  // third folder: no side
        {"src/app/handler.js", "", "Handler", NodeKind::Feature, Side::Frontend},
        {"functions/send.js", "", "Send", NodeKind::Function, Side::Backend},
        {"src/str_helpers.rs", "", "Str helpers", NodeKind::Util, Side::Shared},
        {"src/éclair.py", "", "Éclair", NodeKind::Logic, Side::Backend},
        {"src/straße.py", "", "Straße", NodeKind::Logic, Side::Backend},
        {"src/ßtep.py", "", "SStep", NodeKind::Logic, Side::Backend},
        {"main.py", "@APP.GET('/')", "Main", NodeKind::Api, Side::Backend},
    };
    for (const FileCase& c : cases) {
        // EXPECT rather than ASSERT, so a wrong title does not hide a wrong kind or side of the
        // same row, nor the rows after it.
        EXPECT_EQ(scan::file_title(c.path), c.title) << c.path;
        EXPECT_EQ(scan::file_kind(c.path, c.text), c.kind) << c.path;
        EXPECT_EQ(scan::file_side(c.path), c.side) << c.path;
    }
}

TEST(FileTitles, stem_helpers_read_the_last_name) {
    // The stem ends at the first dot of the last name, so c.d.ts gives c, and the dot in the
    // folder a.b plays no part. By the same rule .env.ts, which starts with its dot, has an empty
    // stem, and callers must cope with that.
    EXPECT_EQ(scan::file_stem("a.b/c.d.ts"), "c");
    EXPECT_EQ(scan::file_stem("src/.env.ts"), "");
    EXPECT_EQ(scan::file_stem("Makefile"), "Makefile");
    EXPECT_TRUE(scan::is_entry_stem("x/+server.ts"));
    EXPECT_FALSE(scan::is_entry_stem("x/Index.ts"));  // compared exactly
}

// Each route pattern, found in any letter case wherever it stands in the
// text (its first byte, its last, split by nothing), and its near misses not.
TEST(FileTitles, a_route_pattern_anywhere_in_the_text_makes_a_file_an_api) {
    // The path is the same for each row, and the last row shows that it gives Logic with empty
    // text. An Api answer can therefore come only from the text.
    struct TextCase {
        const char* text;
        NodeKind kind;
    };
    // The patterns do not all end alike: @app.get counts without a bracket after it, while app.get
    // needs one and is Logic when the text stops before it. Some rows put the pattern at the very
    // start or end of the text, or after a line break, where a search that is off by one byte
    // would miss it.
    const TextCase cases[] = {
        {"app.get('/')", NodeKind::Api},
        {"x = 1\nAPP.POST('/a')", NodeKind::Api},
        {"app.put(", NodeKind::Api},
        {"  App.Delete(x)", NodeKind::Api},
        {"Router.Get(", NodeKind::Api},
        {"router.post(", NodeKind::Api},
        {"@app.route('/')", NodeKind::Api},
        {"@app.get", NodeKind::Api},
        {"def f():\n    pass\n@app.post", NodeKind::Api},
        {"@Router.put('/x')", NodeKind::Api},
        {"@GET(\"/x\")", NodeKind::Api},
        {"@post(", NodeKind::Api},
        {"#[get(\"/\")]", NodeKind::Api},
        {"#[POST(\"/\")]", NodeKind::Api},
        {"let r = ROUTER::NEW();", NodeKind::Api},
        {"fastify.get(", NodeKind::Api},
        {"app.get", NodeKind::Logic},            // cut short at the end
        {"app .get(", NodeKind::Logic},          // split
        {"pp.get(", NodeKind::Logic},            // its start missing
        {"@ap.route", NodeKind::Logic},
        {"router:new()", NodeKind::Logic},
        {"#[gets(", NodeKind::Logic},
        {"(((@@@###:::", NodeKind::Logic},       // anchors alone
        {"", NodeKind::Logic},
    };
    for (const TextCase& c : cases) EXPECT_EQ(scan::file_kind("src/server.rs", c.text), c.kind) << c.text;
}
