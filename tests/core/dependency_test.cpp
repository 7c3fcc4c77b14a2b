/*
 * Checks how requirement strings, requirements files, quoted lists and JSON name-to-version
 * objects become names, version constraints and core::Dependency values. The tests feed literal
 * text in and compare whole results, so trimming, order and dropped entries are covered together.
 */
#include "core/dependency.h"

#include <gtest/gtest.h>

TEST(Requirement, name_and_version_of_a_requirement_string) {
    // The name is lower-cased with underscores turned into dashes, and dots stay. Leading blanks
    // are not skipped: "  flask" yields an empty name and the version "flask". Bracketed extras
    // and the marker after a semicolon are dropped.
    struct Case {
        const char* spec;
        const char* name;
        const char* version;
    } cases[] = {
        {"Django_REST.framework>=3", "django-rest.framework", ">=3"},
        {"  flask", "", "flask"},
        {"Flask", "flask", ""},
        {"zope.interface==5", "zope.interface", "==5"},
        {"requests[security] >= 2.8 ; python_version < \"3\"", "requests", ">= 2.8"},
        {"pkg[extra", "pkg", ""},
        {"pkg [a,b] ~=1.2", "pkg", "~=1.2"},
        {"pkg;python_version>'3'", "pkg", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::package_name(c.spec), c.name) << c.spec;
        EXPECT_EQ(core::version_constraint(c.spec), c.version) << c.spec;
    }
    EXPECT_EQ(core::requirement_dependency("Django==5.0 "), (core::Dependency{"django", "==5.0", false}));
}

TEST(Requirement, lines_of_a_requirements_file) {
    // The final line has no newline and still counts; the numpy line must lose both its comment
    // and its carriage return.
    std::string text = "# comment\n\n-r base.txt\n--index-url x\nnumpy==1.26  # pinned\r\n  pandas\n#x\nlast";
    std::vector<std::string_view> expected = {"numpy==1.26", "pandas", "last"};
    EXPECT_EQ(core::requirement_lines(text), expected);
}

TEST(Requirement, quoted_strings_without_escapes) {
    EXPECT_EQ(core::quoted_strings("[\"a>=1\", 'b']"), (std::vector<std::string_view>{"a>=1", "b"}));
    EXPECT_TRUE(core::quoted_strings("x = \"open").empty());
    // Only the quote that opened a string closes it, an empty string is kept, and the unclosed
    // tail is dropped.
    EXPECT_EQ(core::quoted_strings("'it\"s' \"\" \"tail"), (std::vector<std::string_view>{"it\"s", ""}));
}

TEST(Requirement, name_to_version_maps) {
    auto object = core::json_parse(R"({"php": ">=8.1", "ext-json": "*", "monolog/monolog": " ^3.0 ", "x": {"version": "1"}})");
    ASSERT_TRUE(object);
    std::vector<core::Dependency> composer;
    // For composer.json the php and ext-json entries are left out; for package.json all four stay.
    // A value that is not a string gives an empty version.
    core::map_dependencies(*object->as_object(), "composer.json", true, composer);
    EXPECT_EQ(composer, (std::vector<core::Dependency>{{"monolog/monolog", "^3.0", true}, {"x", "", true}}));

    std::vector<core::Dependency> npm;
    core::map_dependencies(*object->as_object(), "package.json", false, npm);
    ASSERT_EQ(npm.size(), 4u);
    EXPECT_EQ(npm[0], (core::Dependency{"php", ">=8.1", false}));
}
