/*
 * Gives source text to the import scanner together with an index of known paths, and checks which
 * of those paths it links to. The index is the only source of truth for what exists, so most tests
 * need no files on disk. Tables cover JavaScript, Python, Rust and single-file components, with
 * direct calls to the Rust and Python lookups between them. The last test reads a folder of sample
 * sources and compares all links found with a written list.
 */
#include "space/scan/imports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// Positions follow the order of the arguments, from 0. Tests that expect a bare number, such as
// 1u, mean the second path listed, so reordering the paths changes those answers.
scan::PathIndex index_of(std::initializer_list<const char*> paths) {
    scan::PathIndex index;
    std::uint32_t at = 0;
    for (const char* path : paths) index.emplace(path, at++);
    return index;
}

// The paths that `path` imports, by name, in the order found.
std::vector<std::string> imported(const scan::PathIndex& index, const char* path, const char* text) {
    // The scanner returns positions, so each is looked up in the index again to show names in
    // failures. The outer loop keeps the order in which the imports were found.
    std::vector<std::string> names;
    for (std::uint32_t at : scan::file_imports(path, text, index))
        for (const auto& [name, position] : index)
            if (position == at) names.push_back(name);
    return names;
}

using Paths = std::vector<std::string>;

}  // namespace

// A relative specifier tries a file before a folder's index, so util.ts beats util/index.ts. "@/"
// and "~/" mean a src folder, the nearest one above the importing file first. A bare name such as
// 'react' links to nothing even though react.js is in the index.
TEST(ImportGraph, javascript_specifiers_resolve_among_the_builds_paths) {
    struct Case {
        std::initializer_list<const char*> paths;
        const char* file;
        const char* text;
        Paths expected;
    };
    // "../../x" from app.js climbs above the top and finds nothing, while from a/b/app.js it
    // reaches x.js. "Array.from('abc')" and "x_from('./b')" show that the word from counts only as
    // a keyword of its own.
    const Case cases[] = {
        {{"src/app.ts", "src/util/index.ts"}, "src/app.ts", "import { x } from './util'", {"src/util/index.ts"}},
        {{"src/app.ts", "src/util.ts", "src/util/index.ts"}, "src/app.ts", "import { x } from './util'", {"src/util.ts"}},
        {{"apps/web/src/pages/home.tsx", "apps/web/src/components/Card.tsx", "src/components/Card.tsx"},
         "apps/web/src/pages/home.tsx",
         "import Card from '@/components/Card'",
         {"apps/web/src/components/Card.tsx"}},
        {{"pages/home.tsx", "src/components/Card.tsx"}, "pages/home.tsx", "import Card from '~/components/Card'",
         {"src/components/Card.tsx"}},
        {{"app.js", "x.js"}, "app.js", "const a = require('../../x')", {}},
        {{"a/b/app.js", "x.js"}, "a/b/app.js", "const a = require(\"../../x\")", {"x.js"}},
        {{"app.js", "abc.js"}, "app.js", "Array.from('abc')", {}},
        {{"app.js", "react.js"}, "app.js", "import React from 'react'", {}},
        {{"app.js", "b.js"}, "app.js", "x_from('./b'); éfrom('./b'); const m = import(`./b`)", {"b.js"}},
        {{"app.js", "b.js"}, "app.js", "import './b", {}},  // never closed
        {{"r/app.svelte", "r/x/+page.svelte"}, "r/app.svelte", "<script>import X from \"./x\"</script>", {"r/x/+page.svelte"}},
        {{"a.css", "b.css"}, "a.css", "@import from './b.css'", {}},
        {{"a.go", "b.go"}, "a.go", "import \"./b.go\"", {}},
    };
    // Every case has its own index, because the same text can resolve differently among other
    // paths.
    for (const Case& c : cases) {
        const scan::PathIndex index = index_of(c.paths);
        EXPECT_EQ(imported(index, c.file, c.text), c.expected) << c.text;
    }
}

// For a `from` import the names are tried as files inside the module before the module itself:
// User gives app/models/User.py, Post gives nothing, and app/models.py follows. A plain import
// also looks under src, which is how lib.io finds src/lib/io.py.
TEST(ImportGraph, python_imports_search_the_bases_in_order) {
    const scan::PathIndex index =
        index_of({"app/views.py", "app/models.py", "app/models/User.py", "pkg/a.py", "pkg/utils.py", "pkg/__init__.py",
                  "src/lib/io.py", "top.py"});
    EXPECT_EQ(imported(index, "app/views.py", "from .models import User, Post"),
              (Paths{"app/models/User.py", "app/models.py"}));
    EXPECT_EQ(imported(index, "pkg/a.py", "from . import utils"), (Paths{"pkg/utils.py", "pkg/__init__.py"}));
    EXPECT_EQ(imported(index, "app/views.py", "import top, lib.io as x\r\n  import  pkg"),
              (Paths{"top.py", "src/lib/io.py", "pkg/__init__.py"}));
}

// One dot means the importing file's folder and each further dot climbs one more. A miss ends
// there: x.py at the top or under src must not answer for "from . import x", since that would link
// to an unrelated file of the same name.
TEST(ImportGraph, a_relative_python_import_looks_in_its_own_folder_alone) {
    struct Case {
        std::initializer_list<const char*> paths;
        const char* text;
        Paths expected;
    };
    // Every case imports from pkg/sub/a.py.
    const Case cases[] = {
        {{"pkg/sub/a.py", "pkg/sub/x.py", "pkg/x.py"}, "from . import x", {"pkg/sub/x.py"}},
        {{"pkg/sub/a.py", "pkg/x.py", "x.py", "src/x.py"}, "from . import x", {}},
        {{"pkg/sub/a.py", "pkg/__init__.py"}, "from . import x", {}},
        {{"pkg/sub/a.py", "pkg/sub/x.py", "pkg/x.py"}, "from .. import x", {"pkg/x.py"}},
        {{"pkg/sub/a.py", "pkg/sub/x.py", "x.py"}, "from .. import x", {}},
        {{"pkg/sub/a.py", "pkg/sub/m/x.py", "pkg/m/x.py", "m/x.py"}, "from .m import x", {"pkg/sub/m/x.py"}},
        {{"pkg/sub/a.py", "pkg/m.py", "m.py"}, "from .m import x", {}},
        {{"pkg/sub/a.py", "pkg/x.py"}, "from pkg import x", {"pkg/x.py"}},
    };
    for (const Case& c : cases) {
        const scan::PathIndex index = index_of(c.paths);
        EXPECT_EQ(imported(index, "pkg/sub/a.py", c.text), c.expected) << c.text;
    }
    // The route reader follows a `from` module by the same rule.
    const scan::PathIndex index = index_of({"pkg/sub/a.py", "pkg/x.py", "x.py", "pkg/y.py", "pkg/sub/y.py"});
    // The positions are pkg/x.py 1, x.py 2, pkg/y.py 3 and pkg/sub/y.py 4. ".x" would need
    // pkg/sub/x.py, so it finds nothing, while a plain "x" goes to the top and not to pkg/x.py.
    const std::pair<const char*, std::optional<std::uint32_t>> modules[] = {
        {".x", std::nullopt}, {"..x", 1}, {"x", 2}, {".y", 4}, {"..y", 3},
    };
    for (const auto& [module, file] : modules) EXPECT_EQ(scan::find_python_from("pkg/sub/a.py", module, index), file) << module;
}

TEST(ImportGraph, a_python_line_looks_up_eight_names_at_most) {
    const scan::PathIndex index = index_of({"m.py", "x/a.py", "x/h.py", "x/i.py"});
    // h is the eighth name and is found; i is the ninth and is dropped although x/i.py exists.
    EXPECT_EQ(imported(index, "m.py", "from x import (a, b, c, d, e, f, g, h, i)"), (Paths{"x/a.py", "x/h.py"}));
}

// "mod store;" points to a file, while "mod tests {" has its body in place and links to nothing.
// From src/a/b.rs, super is the module a, so super::c is src/a/c.rs. The trailing function or type
// name is no file and is left off.
TEST(ImportGraph, rust_modules_and_paths_resolve_from_the_crate_root) {
    const scan::PathIndex index = index_of({"src/main.rs", "src/store/mod.rs", "src/a/b.rs", "src/a/c.rs", "src/a/mod.rs",
                                            "src/db/pool.rs"});
    EXPECT_EQ(imported(index, "src/main.rs", "pub(crate) mod store;\nmod tests {\n"), (Paths{"src/store/mod.rs"}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "super::c::f();"), (Paths{"src/a/c.rs"}));
    // src/a/c.rs exists, so this would fail if a path starting at std were followed by its later
    // parts.
    EXPECT_EQ(imported(index, "src/a/b.rs", "std::c::f(); Vec::new();"), (Paths{}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "use crate::db::pool::Pool;"), (Paths{"src/db/pool.rs"}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "<:crate::db::pool>"), (Paths{}));  // a ":" before the run
}

// Parts are dropped from the end until a file fits: db/pool/Pool has none, db/pool gives
// src/db/pool/mod.rs at 0. For db/x only src/db.rs at 1 is left. An empty root or an empty path
// finds nothing.
TEST(ImportGraph, rust_module_lookup_tries_the_longest_prefix_first) {
    const scan::PathIndex index = index_of({"src/db/pool/mod.rs", "src/db.rs"});
    EXPECT_EQ(scan::resolve_rust_module("src", {"db", "pool", "Pool"}, index), 0u);
    EXPECT_EQ(scan::resolve_rust_module("src", {"db", "x"}, index), 1u);
    EXPECT_FALSE(scan::resolve_rust_module("", {"db"}, index));
    EXPECT_FALSE(scan::resolve_rust_module("src", {}, index));
}

// Each row is a spot where a reader of single lines would go wrong, either missing an import that
// is continued or follows a ';' or ':', or taking one from inside a string or comment.
TEST(ImportGraph, python_statements_are_read_as_the_language_reads_them) {
    struct Case {
        const char* what;
        const char* text;
        Paths expected;
    };
    // x has an __init__.py, so a `from x` import lists that file too, after the names found inside
    // the package.
    const scan::PathIndex index = index_of({"m.py", "x/__init__.py", "x/a.py", "x/b.py", "y.py", "z.py"});
    // In the escaped-quote row Python sees 'it\'s; import y'. If the backslash were ignored, the
    // string would end after "it" and "import y" would count as a statement. An unclosed
    // single-quoted string must end with its line, or it would hide the import below.
    const Case cases[] = {
        {"names on the lines after an open bracket", "from x import (\n    a,\n    b,\n)\n",
         {"x/a.py", "x/b.py", "x/__init__.py"}},
        {"a backslash continuation", "from x \\\n  import a\n", {"x/a.py", "x/__init__.py"}},
        {"a CRLF continuation", "import y, \\\r\n  z\r\n", {"y.py", "z.py"}},
        {"a second statement after ;", "n = 1; import y", {"y.py"}},
        {"the body of an if on its header's line", "if ok: import y\nelse: import z\n", {"y.py", "z.py"}},
        {"the body of a try on its header's line", "try: import y\nexcept ImportError: y = None\n", {"y.py"}},
        {"a byte-order mark before line 1", "\xEF\xBB\xBFimport y\n", {"y.py"}},
        {"tabs after from and import", "from\tx\timport\ta\nimport\ty\n", {"x/a.py", "x/__init__.py", "y.py"}},
        {"an import line inside a docstring", "\"\"\"Usage:\n\nimport y\n\"\"\"\nimport z\n", {"z.py"}},
        {"an import line inside a ''' string", "s = '''\nfrom x import a\n'''\n", {}},
        {"an import after a comment", "# import y\nimport z  # import y\n", {"z.py"}},
        {"an escaped quote does not end the string", "s = 'it\\'s; import y'\n", {}},
        {"a string left open ends with its line", "s = 'open\nimport y\n", {"y.py"}},
        {"a walrus is no header", "if (n := 1): import y\n", {"y.py"}},
        {"import inside a call is no statement", "print(import_y)\nf(x, import_z=1)\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(imported(index, "m.py", c.text), c.expected) << c.what;
}

TEST(ImportGraph, javascript_comments_and_strings_are_skipped_as_the_language_does) {
    struct Case {
        const char* what;
        const char* text;
        Paths expected;
    };
    const scan::PathIndex index = index_of({"app.ts", "x.ts", "y.ts"});
    const Case cases[] = {
        {"require with a blank before its bracket", "const x = require ('./x')", {"x.ts"}},
        {"a comment inside import( )", "const m = import(/* the chunk */ './x')", {"x.ts"}},
        {"a line comment between from and the specifier", "import a from // why\n './x'", {"x.ts"}},
        {"an import in a line comment", "// import a from './x'\nimport b from './y'", {"y.ts"}},
        {"an import in a block comment", "/* require('./x')\n import('./x') */", {}},
        {"an import in a string", "const s = \"import a from './x'\"", {}},
        {"an import in a template with a substitution", "const s = `import a from './x' ${b}`", {}},
        {"a comment marker inside a string", "const u = 'http://host'; import a from './x'", {"x.ts"}},
        {"a quote inside a regular expression", "const r = /'/g; import a from './x'", {"x.ts"}},
        {"a division is no regular expression", "const h = w / 2, v = h / 3; import a from './x'", {"x.ts"}},
        {"a property named require", "loader.require('./x'); loader.import('./y')", {}},
        {"export from", "export { a } from './x'\nexport * from './y'", {"x.ts", "y.ts"}},
    };
    for (const Case& c : cases) EXPECT_EQ(imported(index, "app.ts", c.text), c.expected) << c.what;
}

TEST(ImportGraph, a_component_is_read_only_inside_its_script_elements) {
    // x.ts is in the index so that reading the template by mistake would show up as an extra link.
    // The apostrophe in "Don't" must not open a string that runs into the script, and the
    // element's name matches in either case.
    const scan::PathIndex index = index_of({"Page.vue", "x.ts", "y.ts"});
    EXPECT_EQ(imported(index, "Page.vue",
                       "<template><p>Don't import './x' from here</p></template>\n"
                       "<SCRIPT setup>\nimport y from './y'\n</script>\n"),
              (Paths{"y.ts"}));
}

// The files under tests/space/scan/corpus/imports, written from each
// language's grammar, and links.txt beside them naming every link they make.
TEST(ImportGraph, the_grammar_corpus_gives_exactly_its_listed_links) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(TESSALOO_SOURCE_DIR) / "tests/space/scan/corpus/imports";
    std::error_code ec;
    // The sources may not be on the machine that runs the test, so a missing folder skips instead
    // of failing.
    if (!fs::is_directory(root, ec)) GTEST_SKIP() << "the corpus is not beside the sources: " << root.string();
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() != "links.txt")
            paths.push_back(entry.path().lexically_relative(root).generic_string());
    // Folder iteration has no fixed order; sorting makes the positions the same on every run.
    std::sort(paths.begin(), paths.end());
    scan::PathIndex index;
    for (std::uint32_t i = 0; i < paths.size(); ++i) index.emplace(paths[i], i);

    // Binary mode hands the scanner the bytes as stored, line endings included.
    const auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A set, so several imports of one file count as one link. A file that resolves to itself is
    // left out.
    std::set<std::string> found;
    for (const std::string& path : paths)
        for (std::uint32_t to : scan::file_imports(path, read(root / path), index))
            if (paths[to] != path) found.insert(path + " -> " + paths[to]);

    std::set<std::string> listed;
    std::istringstream lines(read(root / "links.txt"));
    // Blank lines and lines starting with '#' are notes; any other must match the "from -> to"
    // form built above exactly.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && !line.starts_with('#')) listed.insert(line);
    // Stops here if the list could not be read or is empty, instead of reporting every link as
    // extra.
    ASSERT_FALSE(listed.empty());
    std::vector<std::string> missing, extra;
    // set_difference needs sorted input, which both sets provide. Comparing in both directions
    // separates links that were missed from links that were made up.
    std::set_difference(listed.begin(), listed.end(), found.begin(), found.end(), std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), listed.begin(), listed.end(), std::back_inserter(extra));
    EXPECT_EQ(missing, Paths{}) << "listed links not found";
    EXPECT_EQ(extra, Paths{}) << "links found that are not there";
}
