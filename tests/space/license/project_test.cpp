/*
 * Checks how a project's own licence is worked out from its licence files and the licence fields
 * of its manifests. The tests of project_license write real files into a fresh folder, pass the
 * manifests by hand and compare the whole result: the sources, the canonical text and the class.
 * The steps below it, which judge file names, recognise wordings and read TOML lines, are checked
 * directly on short texts.
 */
#include "space/license/project.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

using license::LicenseClass;
using license::ProjectLicense;

namespace {

// This text doesn't name its licence, so only the wording of the grant can identify it.
const char* kMit = "Copyright (c) 2024 Someone\n\nPermission is hereby granted, free of charge, to any person obtaining a copy";
// Title and version stand on separate, indented lines, so recognition must cope with line breaks
// and runs of blanks.
const char* kApache = "                                 Apache License\n                           Version 2.0, January 2004\n";
// Matches no known wording; license_from_text calls it "Custom" with class Unknown.
const char* kCustom = "You may look at this code on Tuesdays.";

// Sets only the path and the ecosystem. The licence field has to come from the file of that path
// in the project folder, so a test must write that file as well.
vaults::Manifest manifest(std::string path, std::string ecosystem) {
    vaults::Manifest m;
    m.path = std::move(path);
    m.ecosystem = std::move(ecosystem);
    return m;
}

}  // namespace

TEST(ProjectLicense, two_licence_files_give_either_licence) {
    ProjectFolder project;
    project.write("LICENSE-MIT", kMit);
    project.write("LICENSE-APACHE", kApache);
    // Two licence files mean a choice, so they join with OR. The sources are listed in name order,
    // not in the order they were written above.
    EXPECT_EQ(license::project_license(project.dir(), {}),
              (ProjectLicense{{"LICENSE-APACHE", "LICENSE-MIT"}, "Apache-2.0 OR MIT", LicenseClass::Permissive}));
}

TEST(ProjectLicense, files_and_manifest_fields_by_precedence) {
    {
        ProjectFolder project;
        project.write("LICENSE", kMit);
        project.write("Cargo.toml", "[package]\nname = \"x\"\nlicense = \"Apache-2.0\" # comment\n");
        // The licence file decides and gives MIT. The manifest's differing Apache-2.0 doesn't
        // change the answer, but Cargo.toml is still listed as a source.
        EXPECT_EQ(license::project_license(project.dir(), {manifest("Cargo.toml", "cargo")}),
                  (ProjectLicense{{"LICENSE", "Cargo.toml"}, "MIT", LicenseClass::Permissive}));
    }
    {
        ProjectFolder project;
        project.write("LICENSE.txt", kCustom);
        project.write("a/package.json", R"({"license":"SEE LICENSE IN LICENSE.txt"})");
        project.write("b/package.json", R"({"license":"GPL-3.0-or-later"})");
        // The file's wording isn't known, so the manifests are asked. The first only points back
        // to the file and isn't listed; the second gives "GPL-3.0-or-later", which becomes
        // "GPL-3.0".
        EXPECT_EQ(license::project_license(project.dir(), {manifest("a/package.json", "npm"), manifest("b/package.json", "npm")}),
                  (ProjectLicense{{"LICENSE.txt", "b/package.json"}, "GPL-3.0", LicenseClass::StrongCopyleft}));
    }
    {
        ProjectFolder project;
        project.write("COPYING", kCustom);
        // The bytes 0xFF and 0xFE never occur in UTF-8. This file must not appear among the
        // sources.
        project.write("LICENSE.bin", "\xff\xfe not text");
        // A file with unknown wording is still named as a source, but the project then has no
        // licence text and the class None, not Unknown.
        EXPECT_EQ(license::project_license(project.dir(), {}), (ProjectLicense{{"COPYING"}, std::nullopt, LicenseClass::None}));
    }
}

TEST(ProjectLicense, licence_file_names) {
    // Case doesn't matter, and after the word only the end, a dot or a hyphen may follow.
    for (const char* name : {"LICENSE", "Licence.txt", "LICENSE-MIT", "COPYING.md", "UNLICENSE", "license"})
        EXPECT_TRUE(license::is_license_file_name(name)) << name;
    // A further letter, an underscore, a digit or a prefix makes it another name, and so does
    // empty text.
    for (const char* name : {"LICENSES", "LICENSE_MIT", "license2", "MYLICENSE", ""})
        EXPECT_FALSE(license::is_license_file_name(name)) << name;
}

TEST(ProjectLicense, licence_wordings) {
    // Several texts contain the signs of more than one licence, so the order of the checks
    // matters. The LGPL text also names the GNU General Public License and must not be taken for
    // it. "Neither the name" alone separates BSD-3-Clause from BSD-2-Clause. The Affero title
    // without a version counts as 3.0.
    const std::pair<const char*, license::TextLicense> cases[] = {
        {"Redistribution and use in source and binary forms ... Neither the name ... All rights reserved.",
         {"BSD-3-Clause", LicenseClass::Permissive}},
        {"Redistribution and use in source and binary forms", {"BSD-2-Clause", LicenseClass::Permissive}},
        {"under the terms of the GNU General Public License as published by the Free Software Foundation; either version 2 "
         "of the License, or (at your option) any later version.",
         {"GPL-2.0", LicenseClass::StrongCopyleft}},
        {"GNU GENERAL PUBLIC LICENSE\n   Version 3, 29 June 2007", {"GPL-3.0", LicenseClass::StrongCopyleft}},
        {"GNU LESSER GENERAL PUBLIC LICENSE Version 3 ... the GNU General Public License", {"LGPL-3.0", LicenseClass::WeakCopyleft}},
        {"GNU AFFERO GENERAL PUBLIC LICENSE", {"AGPL-3.0", LicenseClass::NetworkCopyleft}},
        {"Mozilla Public License Version 2.0", {"MPL-2.0", LicenseClass::WeakCopyleft}},
        {"Permission to use, copy, modify, and/or distribute this software for any purpose", {"ISC", LicenseClass::Permissive}},
        {"This is free and unencumbered software released into the public domain.", {"Unlicense", LicenseClass::Permissive}},
        {"Confidential. Do not share.", {"Proprietary", LicenseClass::Proprietary}},
        {kCustom, {"Custom", LicenseClass::Unknown}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(license::license_from_text(text), expected);
    }
    // The LGPL's old name, whose text also names the GNU General Public License.
    EXPECT_EQ(license::license_from_text("GNU LIBRARY GENERAL PUBLIC LICENSE\n Version 2, June 1991 ... the GNU General "
                                         "Public License")
                  .license_class,
              LicenseClass::WeakCopyleft);
}

TEST(ProjectLicense, toml_licence_lines) {
    using S = std::vector<std::string_view>;
    // Inside an inline table the text key holds the licence itself.
    EXPECT_EQ(license::toml_license_value("[project]\nlicense = { text = \"MIT\" }\n", S{"project"}), "MIT");
    // For the file key the file's name comes back as the value, in the same form as a licence
    // text.
    EXPECT_EQ(license::toml_license_value("[project]\nlicense = { file = \"LICENSE\" }\n", S{"project"}), "LICENSE");
    // The inherited form names no licence here, so there is no value, not the word "true".
    EXPECT_EQ(license::toml_license_value("[package]\nlicense.workspace = true\n", S{"package"}), std::nullopt);
    // Only lines under a wanted table count: the first licence stands before any header, the
    // second under another table.
    EXPECT_EQ(license::toml_license_value("license = \"MIT\"\n[dependencies]\nlicense = \"x\"\n", S{"package"}), std::nullopt);
    // The first of two lines wins, single quotes work like double ones, and the dotted table name
    // is matched as a whole.
    EXPECT_EQ(license::toml_license_value("[workspace.package]\nlicense = 'ISC'\nlicense = \"MIT\"\n", S{"workspace.package"}), "ISC");
    // A header in double brackets counts as the same table name.
    EXPECT_EQ(license::toml_license_value("[[package]]\nlicense = \"MIT\"\n", S{"package"}), "MIT");
}
