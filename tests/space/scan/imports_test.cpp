#include "space/scan/imports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

scan::PathIndex index_of(std::initializer_list<const char*> paths) {
    scan::PathIndex index;
    std::uint32_t at = 0;
    for (const char* path : paths) index.emplace(path, at++);
    return index;
}

// The paths that `path` imports, by name, in the order found.
std::vector<std::string> imported(const scan::PathIndex& index, const char* path, const char* text) {
    std::vector<std::string> names;
    for (std::uint32_t at : scan::file_imports(path, text, index))
        for (const auto& [name, position] : index)
            if (position == at) names.push_back(name);
    return names;
}

using Paths = std::vector<std::string>;

}  // namespace

TEST(ImportGraph, javascript_specifiers_resolve_among_the_builds_paths) {
    struct Case {
        std::initializer_list<const char*> paths;
        const char* file;
        const char* text;
        Paths expected;
    };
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
        {{"r/app.svelte", "r/x/+page.svelte"}, "r/app.svelte", "import X from \"./x\"", {"r/x/+page.svelte"}},
        {{"a.css", "b.css"}, "a.css", "@import from './b.css'", {}},
        {{"a.go", "b.go"}, "a.go", "import \"./b.go\"", {}},
    };
    for (const Case& c : cases) {
        const scan::PathIndex index = index_of(c.paths);
        EXPECT_EQ(imported(index, c.file, c.text), c.expected) << c.text;
    }
}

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

TEST(ImportGraph, a_python_line_looks_up_eight_names_at_most) {
    const scan::PathIndex index = index_of({"m.py", "x/a.py", "x/h.py", "x/i.py"});
    EXPECT_EQ(imported(index, "m.py", "from x import (a, b, c, d, e, f, g, h, i)"), (Paths{"x/a.py", "x/h.py"}));
}

TEST(ImportGraph, rust_modules_and_paths_resolve_from_the_crate_root) {
    const scan::PathIndex index = index_of({"src/main.rs", "src/store/mod.rs", "src/a/b.rs", "src/a/c.rs", "src/a/mod.rs",
                                            "src/db/pool.rs"});
    EXPECT_EQ(imported(index, "src/main.rs", "pub(crate) mod store;\nmod tests {\n"), (Paths{"src/store/mod.rs"}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "super::c::f();"), (Paths{"src/a/c.rs"}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "std::c::f(); Vec::new();"), (Paths{}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "use crate::db::pool::Pool;"), (Paths{"src/db/pool.rs"}));
    EXPECT_EQ(imported(index, "src/a/b.rs", "<:crate::db::pool>"), (Paths{}));  // a ":" before the run
}

TEST(ImportGraph, rust_module_lookup_tries_the_longest_prefix_first) {
    const scan::PathIndex index = index_of({"src/db/pool/mod.rs", "src/db.rs"});
    EXPECT_EQ(scan::resolve_rust_module("src", {"db", "pool", "Pool"}, index), 0u);
    EXPECT_EQ(scan::resolve_rust_module("src", {"db", "x"}, index), 1u);
    EXPECT_FALSE(scan::resolve_rust_module("", {"db"}, index));
    EXPECT_FALSE(scan::resolve_rust_module("src", {}, index));
}
