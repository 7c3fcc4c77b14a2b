/*
 * Checks the readers that list a project's dependencies with their licences for npm, cargo and
 * Python. The folder readers run on files written into a temporary project, while the parsers
 * below them get their text directly. A successful read is a list of records, and a failed one
 * carries a reason that keeps "nothing installed" apart from "damaged". Every read is asserted
 * before its records or its error are used. The test with the real cargo skips itself where cargo
 * isn't on the path.
 */
#include "space/license/readers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/json.h"
#include "plat/search_path.h"
#include "tests/core/project_fixture.h"

using license::DependencyLicense;
using license::UnreadReason;

namespace {

DependencyLicense npm(std::string name, std::string version, std::string licence, bool dev = false) {
    return {std::move(name), std::move(version), std::move(licence), "npm", dev};
}

// ASSERT can't be used in a function that returns a value. A bad literal is therefore reported
// with EXPECT, and the caller goes on with an empty value.
core::Json parse(std::string_view text) {
    auto json = core::json_parse(text);
    EXPECT_TRUE(json) << text;
    return json ? *json : core::Json();
}

}  // namespace

TEST(NpmReader, hidden_lock_file_is_read_instead_of_the_folders) {
    ProjectFolder project;
    // Names come from the path behind the last node_modules, scope included:
    // "node_modules/y/node_modules/@s/b" gives "@s/b". The root entry and the link entry give no
    // record; the link's target outside node_modules does, under its own name. The two entries of
    // licenses become "MIT OR ISC", and devOptional counts as development only.
    project.write("node_modules/.package-lock.json", R"({"name":"app","packages":{
        "": {"name":"app"},
        "node_modules/left-pad": {"version":"1.3.0","license":"WTFPL"},
        "node_modules/y/node_modules/@s/b": {"version":"2.0.0","licenses":[{"type":"MIT"},{"type":"ISC"}],"devOptional":true},
        "node_modules/ws-link": {"resolved":"packages/ws","link":true},
        "packages/ws": {"name":"ws","version":"0.1.0","license":"MIT"}}})");
    // A folder the lock does not list: the walk would have found it.
    project.write("node_modules/walked/package.json", R"({"name":"walked","version":"1.0.0","license":"MIT"})");
    // The second argument lists the folders to read, where empty text means the project's root.
    // The third names the development dependencies.
    auto read = license::read_npm(project.dir(), {""}, {});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<DependencyLicense>{npm("left-pad", "1.3.0", "WTFPL"), npm("@s/b", "2.0.0", "MIT OR ISC", true),
                                                     npm("ws", "0.1.0", "MIT")}));
}

TEST(NpmReader, walk_reads_scopes_and_skips_dot_entries) {
    ProjectFolder project;
    project.write("web/package.json", "{}");
    // The leading dot keeps this folder out, although it holds a readable package.json.
    project.write("web/node_modules/.bin/package.json", R"({"name":"bin"})");
    // A folder starting with @ is a scope, so the package lies one level deeper.
    project.write("web/node_modules/@scope/pkg/package.json", R"({"name":"@scope/pkg","version":"1.0.0","license":{"type":"BSD"}})");
    project.write("web/node_modules/jest/package.json", R"({"name":"jest","version":"29.0.0","license":["MIT"]})");
    // A broken package.json is passed over during the walk and the other packages still count,
    // whereas a broken lock file fails the whole read.
    project.write("web/node_modules/broken/package.json", "{not json");
    auto read = license::read_npm(project.dir(), {"web"}, {"jest"});
    ASSERT_TRUE(read);
    // Sorting makes the comparison independent of the order in which the walk meets the folders.
    std::sort(read->begin(), read->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // A list in the license field gives no licence, but the package stays in the result. It is
    // marked as development only because its name was passed in.
    EXPECT_EQ(*read, (std::vector<DependencyLicense>{npm("@scope/pkg", "1.0.0", "BSD"), npm("jest", "29.0.0", "", true)}));
}

TEST(NpmReader, nothing_installed_and_a_damaged_lock) {
    ProjectFolder project;
    project.write("package.json", "{}");
    auto none = license::read_npm(project.dir(), {""}, {});
    ASSERT_FALSE(none);
    // A manifest without node_modules isn't an empty success: the caller has to learn that nothing
    // could be read.
    EXPECT_EQ(none.error().reason, UnreadReason::NotInstalled);

    // The cut-off JSON must be reported, not treated like a missing lock, which would lead to the
    // folder walk.
    project.write("node_modules/.package-lock.json", R"({"packages": [)");
    auto damaged = license::read_npm(project.dir(), {""}, {});
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().reason, UnreadReason::Damaged);
    EXPECT_NE(damaged.error().detail.find("node_modules/.package-lock.json"), std::string::npos);
}

TEST(PackageJsonLicense, the_forms_package_json_allows) {
    // A string or an object's type is the licence; a list in license gives empty text. In licenses
    // only the objects with a type count, so the bare "GPL" drops out and "MIT OR ISC" remains. A
    // null license doesn't hide the older licenses field, and a document that is no object gives
    // empty text.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"license":"MIT OR Apache-2.0"})", "MIT OR Apache-2.0"},
        {R"({"license":{"type":"ISC","url":"x"}})", "ISC"},
        {R"({"license":{"url":"x"}})", ""},
        {R"({"license":["MIT","ISC"]})", ""},
        {R"({"licenses":[{"type":"MIT"},"GPL",{"type":"ISC"}]})", "MIT OR ISC"},
        {R"({"license":null,"licenses":[{"type":"MIT"}]})", "MIT"},
        {R"(["MIT"])", ""},
    };
    for (const auto& [json, licence] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(license::package_json_license(parse(json)), licence);
    }
}

TEST(CargoReader, answer_marks_local_paths_and_development_only_packages) {
    // The raw string needs its own delimiter, since the package ids contain a closing parenthesis
    // followed by a quote, which would end a plain one. The workspace member app is the project
    // itself and gives no record. A null source outside the members means a local path. A package
    // is development only if no normal use leads to it: testonly has just dev and build, while
    // both also has a null kind, which is the normal one. A dependency without dep_kinds, such as
    // nolicence, counts as normal.
    const char* answer = R"J({
      "workspace_members": ["app 0.1.0 (path+file:///p)"],
      "packages": [
        {"id":"app 0.1.0 (path+file:///p)","name":"app","version":"0.1.0","license":"MIT","source":null},
        {"id":"local 0.1.0 (path+file:///p/local)","name":"local","version":"0.1.0","source":null},
        {"id":"serde 1.0.0 (registry)","name":"serde","version":"1.0.0","license":"MIT OR Apache-2.0","source":"registry"},
        {"id":"nolicence 1.0.0 (registry)","name":"nolicence","version":"1.0.0","source":"registry"},
        {"id":"testonly 1.0.0 (registry)","name":"testonly","version":"1.0.0","license":"MIT","source":"registry"},
        {"id":"both 1.0.0 (registry)","name":"both","version":"1.0.0","license":"MIT","source":"registry"}
      ],
      "resolve": {"nodes": [
        {"id":"app 0.1.0 (path+file:///p)","deps":[
          {"pkg":"local 0.1.0 (path+file:///p/local)","dep_kinds":[{"kind":null}]},
          {"pkg":"testonly 1.0.0 (registry)","dep_kinds":[{"kind":"dev"},{"kind":"build"}]},
          {"pkg":"both 1.0.0 (registry)","dep_kinds":[{"kind":"dev"},{"kind":null}]}]},
        {"id":"local 0.1.0 (path+file:///p/local)","deps":[
          {"pkg":"serde 1.0.0 (registry)","dep_kinds":[{"kind":null}]},
          {"pkg":"nolicence 1.0.0 (registry)"}]}
      ]}})J";
    auto read = license::cargo_records(answer);
    ASSERT_TRUE(read);
    // Only the local package has version 0.1.0, so the helper derives the version from the name.
    auto cargo = [](std::string n, std::string l, bool dev) { return DependencyLicense{n, n == "local" ? "0.1.0" : "1.0.0", l, "cargo", dev}; };
    EXPECT_EQ(*read, (std::vector<DependencyLicense>{cargo("local", "Local path", false), cargo("serde", "MIT OR Apache-2.0", false),
                                                     cargo("nolicence", "", false), cargo("testonly", "MIT", true),
                                                     cargo("both", "MIT", false)}));
    // Text that isn't JSON fails, and so does valid JSON that lacks the members and the dependency
    // graph.
    EXPECT_FALSE(license::cargo_records("not json"));
    EXPECT_FALSE(license::cargo_records(R"({"packages":[]})"));
}

TEST(CargoReader, real_cargo_offline_on_a_workspace_with_a_path_dependency) {
    if (!plat::find_program_on_path("cargo")) GTEST_SKIP() << "cargo is not installed here";
    ProjectFolder project;
    // The only dependency is a path inside the project, so cargo can answer without a registry or
    // a network.
    project.write("Cargo.toml", "[package]\nname = \"app\"\nversion = \"0.1.0\"\nedition = \"2021\"\n"
                                "[dependencies]\nhelper = { path = \"helper\" }\n");
    // Cargo refuses a package without a target, so both packages need a source file, however
    // small.
    project.write("src/main.rs", "fn main() {}\n");
    project.write("helper/Cargo.toml", "[package]\nname = \"helper\"\nversion = \"0.2.0\"\nedition = \"2021\"\n");
    project.write("helper/src/lib.rs", "\n");
    auto read = license::read_cargo(project.dir());
    ASSERT_TRUE(read) << read.error().detail;
    // The app itself is left out, and the helper is marked as a local path although its manifest
    // names no licence.
    EXPECT_EQ(*read, (std::vector<DependencyLicense>{{"helper", "0.2.0", "Local path", "cargo", false}}));
}

TEST(PythonReader, metadata_fields_in_their_order_of_preference) {
    // License-Expression comes first, then License, then the classifiers. "UNKNOWN" counts as no
    // value, so the first row falls through to the classifier. A whole licence text in License
    // isn't taken as a name and gives empty text. The fields end at the first blank line, also
    // with CRLF, so the later "License: MIT" is ignored. A classifier that stops at "OSI Approved"
    // names no licence, and the next one is used.
    const std::pair<const char*, const char*> cases[] = {
        {"Name: a\nLicense: UNKNOWN\nClassifier: License :: OSI Approved :: MIT License\n", "MIT License"},
        {"Name: a\nLicense: BSD\nLicense-Expression: Apache-2.0\nClassifier: License :: OSI Approved :: MIT License\n", "Apache-2.0"},
        {"Name: a\nLicense: Copyright (c) 2020 someone. Permission is hereby granted, free of charge, to any person\n", ""},
        {"Name: a\r\nLicense: ISC\r\n\r\nLicense: MIT\n", "ISC"},
        {"Name: a\nClassifier: License :: OSI Approved\nClassifier: License :: OSI Approved :: BSD License\n", "BSD License"},
    };
    for (const auto& [text, licence] : cases) {
        SCOPED_TRACE(text);
        auto record = license::metadata_record(text, {});
        ASSERT_TRUE(record);
        EXPECT_EQ(record->license, licence);
    }
    // Without a name there is no record at all, whereas a missing licence only leaves that field
    // empty.
    EXPECT_FALSE(license::metadata_record("Version: 1.0\n", {}));
    EXPECT_EQ(license::normalize_dist_name("Foo_Bar"), "foo-bar");
    EXPECT_EQ(license::normalize_dist_name("foo.bar"), "foo-bar");
    EXPECT_EQ(license::normalize_dist_name("a__b"), "a--b");
    // Both the metadata's name and the development name are normalised before they are compared:
    // "Py_Test" and "py.test" both become "py-test".
    EXPECT_TRUE(license::metadata_record("Name: Py_Test\n", {"py.test"})->dev);
}

TEST(PythonReader, reads_every_environment_and_a_damaged_metadata_leaves_it_unread) {
    ProjectFolder project;
    project.write("pyproject.toml", "");
    // The two environments use the two usual layouts, lib/python3.11/site-packages and
    // Lib/site-packages, and both must be found in one project.
    project.write(".venv/lib/python3.11/site-packages/requests-2.31.0.dist-info/METADATA",
                  "Name: requests\nVersion: 2.31.0\nLicense: Apache 2.0\n");
    project.write("venv/Lib/site-packages/pytest-8.0.0.dist-info/METADATA", "Name: pytest\nVersion: 8.0.0\nLicense: MIT\n");
    auto read = license::read_python(project.dir(), {""}, {"pytest"});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<DependencyLicense>{{"requests", "2.31.0", "Apache 2.0", "pypi", false},
                                                     {"pytest", "8.0.0", "MIT", "pypi", true}}));

    // One unreadable METADATA fails the whole read. The two good packages aren't returned, as a
    // partial list would look complete.
    project.write(".venv/lib/python3.11/site-packages/broken-1.0.dist-info/METADATA", "Name: br\xff\xfeoken\n");
    auto damaged = license::read_python(project.dir(), {""}, {});
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().reason, UnreadReason::Damaged);
    EXPECT_EQ(damaged.error().detail,
              ".venv/lib/python3.11/site-packages/broken-1.0.dist-info/METADATA could not be read: it is not UTF-8 text");

    // A fresh folder is needed here, because the first one now has environments.
    ProjectFolder empty;
    auto none = license::read_python(empty.dir(), {""}, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().reason, UnreadReason::NotInstalled);
}
