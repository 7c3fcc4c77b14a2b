/*
 * Works out a project's own licence from the licence files in its top folder and the licence field
 * of its manifests. project_license drives it: license_file_names finds the files, utf8_file reads
 * them and license_from_text recognises their wording, while manifest_license takes the field from
 * JSON or TOML. A recognised file outranks the field, which goes through canonical_license and
 * license_class when no file is recognised. Files or manifests that cannot be read are passed
 * over, so the result may keep its defaults.
 */
#include "space/license/project.h"

#include <algorithm>

#include "core/json.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/listing.h"

namespace license {

namespace {

// The limit of 4 MiB is handed to the reader for licence files and manifests alike.
constexpr std::size_t kMaxLicenseBytes = 4 * 1024 * 1024;

// The path is relative to the project folder. Text that valid_utf8 would alter counts as
// unreadable. The byte order mark is cut off because it would otherwise stand before the first
// character, for example the "[" of a TOML header.
std::optional<std::string> utf8_file(const std::string& project, const std::string& relative) {
    auto bytes = core::read_project_file(project, project + "/" + relative, kMaxLicenseBytes);
    if (!bytes || core::valid_utf8(*bytes) != *bytes) return std::nullopt;
    if (bytes->starts_with("\xEF\xBB\xBF")) bytes->erase(0, 3);
    return std::move(*bytes);
}

// White space runs as one blank, ASCII lower case.
std::string normalised(std::string_view text) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size();) {
        const core::DecodedChar ch = core::decode_utf8(text, i);
        // Steps at least one byte, so the loop ends even if the decoder reports a length of 0.
        const std::size_t next = i + std::max<std::size_t>(ch.length, 1);
        if (core::is_white_space(ch.code)) {
            blank = true;
        } else {
            // The blank is written when the next visible character arrives, so the result neither
            // starts nor ends with one.
            if (blank && !out.empty()) out += ' ';
            blank = false;
            for (std::size_t k = i; k < next; ++k) out += core::ascii_lower(text[k]);
        }
        i = next;
    }
    return out;
}

// A plain substring test without regard to word borders.
bool has(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

// Takes "license" as a string, a list of strings or an object with a "type", else the "licenses"
// list of objects. Lists are joined as alternatives: types "MIT" and "Apache-2.0" give "MIT OR
// Apache-2.0". The result may be empty, which manifest_license treats as no licence.
std::optional<std::string> json_license(std::string_view text) {
    std::optional<core::Json> json = core::json_parse(text);
    if (!json || !json->is_object()) return std::nullopt;
    const core::Json* license = json->get("license");
    auto joined_types = [](const core::JsonArray& items, bool strings) {
        std::string out;
        for (const core::Json& item : items) {
            const core::JsonText* text = nullptr;
            if (strings) text = item.as_string();
            else if (item.is_object() && item.get("type")) text = item.get("type")->as_string();
            if (text) out += (out.empty() ? "" : " OR ") + text->str();
        }
        return out;
    };
    if (license && license->is_string()) return license->as_string()->str();
    if (license && license->is_array()) return joined_types(*license->as_array(), true);
    if (license && license->is_object()) {
        const core::Json* type = license->get("type");
        if (type && type->is_string()) return type->as_string()->str();
        // An object without a text "type" ends the search here; "licenses" is not consulted.
        return std::nullopt;
    }
    const core::Json* licenses = json->get("licenses");
    if (licenses && licenses->is_array()) return joined_types(*licenses->as_array(), false);
    return std::nullopt;
}

}  // namespace

// The word has to be the whole name or be followed by "." or "-": "LICENSE-MIT" and "licence.txt"
// match, "licenses" does not.
bool is_license_file_name(std::string_view name) {
    const std::string lower = core::ascii_lower(name);
    for (std::string_view word : {"license", "licence", "copying", "unlicense"}) {
        if (lower == word) return true;
        if (lower.size() > word.size() && lower.starts_with(word) && (lower[word.size()] == '.' || lower[word.size()] == '-'))
            return true;
    }
    return false;
}

// A folder that cannot be listed gives an empty list. The names come in listing order;
// project_license sorts them.
std::vector<std::string> license_file_names(const std::string& folder) {
    std::vector<std::string> names;
    auto entries = plat::list_folder(folder);
    if (!entries) return names;
    for (const plat::FolderEntry& entry : *entries)
        if (!entry.is_folder && !entry.is_link && is_license_file_name(entry.name)) names.push_back(entry.name);
    return names;
}

TextLicense license_from_text(std::string_view raw) {
    // The phrases below are lower case with single blanks to fit this form, so a notice matches
    // however its lines are wrapped.
    const std::string t = normalised(raw);
    using C = LicenseClass;
    if (has(t, "gnu affero general public license")) return {"AGPL-3.0", C::NetworkCopyleft};
    if (has(t, "gnu lesser general public license") || has(t, "gnu library general public license"))
        return {has(t, "version 3") ? "LGPL-3.0" : "LGPL-2.1", C::WeakCopyleft};
    if (has(t, "gnu general public license") && (has(t, "version 3") || has(t, "version 2"))) {
        if (has(t, "version 3, 29 june 2007")) return {"GPL-3.0", C::StrongCopyleft};
        if (has(t, "version 2") || !has(t, "version 3")) return {"GPL-2.0", C::StrongCopyleft};
        return {"GPL-3.0", C::StrongCopyleft};
    }
    if (has(t, "mozilla public license") && has(t, "2.0")) return {"MPL-2.0", C::WeakCopyleft};
    if (has(t, "apache license") && has(t, "version 2.0")) return {"Apache-2.0", C::Permissive};
    if (has(t, "this is free and unencumbered software released into the public domain")) return {"Unlicense", C::Permissive};
    if (has(t, "permission is hereby granted, free of charge")) return {"MIT", C::Permissive};
    if (has(t, "permission to use, copy, modify, and/or distribute this software for any purpose") ||
        has(t, "permission to use, copy, modify, and distribute this software for any purpose"))
        return {"ISC", C::Permissive};
    // The clause about using names for endorsement tells the three-clause text from the two-clause
    // one.
    if (has(t, "redistribution and use in source and binary forms"))
        return {has(t, "neither the name") || has(t, "names of its contributors") ? "BSD-3-Clause" : "BSD-2-Clause",
                C::Permissive};
    // Has to follow the BSD rule: BSD notices commonly carry "All rights reserved" and would
    // otherwise come out as Proprietary.
    if (has(t, "all rights reserved") || has(t, "proprietary") || has(t, "confidential")) return {"Proprietary", C::Proprietary};
    // The Unknown class keeps project_license from counting this text as recognised.
    return {"Custom", C::Unknown};
}

// Reads line by line rather than as full TOML and returns the first "license" value found in one
// of the given sections. Keys before the first header are ignored.
std::optional<std::string> toml_license_value(std::string_view text, const std::vector<std::string_view>& sections) {
    std::optional<std::string_view> section;
    std::size_t from = 0;
    // The "<=" together with the step to size + 1 lets a last line without a newline be read once,
    // after which the loop ends.
    while (from <= text.size()) {
        const std::size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        from = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = core::trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view name = line.substr(1, line.size() - 2);
            // A "[[name]]" header is reduced to its name like "[name]".
            if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
            section = core::trim(name);
            continue;
        }
        if (!section || std::find(sections.begin(), sections.end(), *section) == sections.end()) continue;
        const std::size_t eq = line.find('=');
        // The key has to match exactly, so "license-file" and "license.workspace" are passed over.
        if (eq == std::string_view::npos || core::trim(line.substr(0, eq)) != "license") continue;
        std::string_view value = core::trim(line.substr(eq + 1));
        // For an inline table the value after its first "=" is taken: { text = "MIT" } becomes
        // "MIT" }, then loses the brace and, below, the quotes.
        if (value.starts_with('{')) {
            const std::size_t inner = value.find('=');
            value = inner == std::string_view::npos ? std::string_view() : core::trim(value.substr(inner + 1));
            while (value.ends_with('}')) value.remove_suffix(1);
            value = core::trim(value);
        }
        while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

// The file name picks the reader, whatever its case or folder; other manifests give nothing.
std::optional<std::string> manifest_license(const std::string& project, const vaults::Manifest& manifest) {
    const std::size_t slash = manifest.path.rfind('/');
    const std::string name = core::ascii_lower(slash == std::string::npos ? manifest.path : manifest.path.substr(slash + 1));
    if (name != "cargo.toml" && name != "package.json" && name != "composer.json" && name != "pyproject.toml")
        return std::nullopt;
    std::optional<std::string> text = utf8_file(project, manifest.path);
    if (!text) return std::nullopt;
    std::optional<std::string> value;
    if (name == "package.json" || name == "composer.json") value = json_license(*text);
    else if (name == "cargo.toml") value = toml_license_value(*text, {"package", "workspace.package"});
    else value = toml_license_value(*text, {"project"});
    if (!value) return std::nullopt;
    std::string trimmed(core::trim_white_space(*value));
    std::string upper = trimmed;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A value starting with "SEE LICENSE" points elsewhere and names no licence. Returning nothing
    // lets project_license try the next manifest.
    if (trimmed.empty() || upper.starts_with("SEE LICENSE")) return std::nullopt;
    return trimmed;
}

ProjectLicense project_license(const std::string& project, const std::vector<vaults::Manifest>& manifests) {
    ProjectLicense result;
    std::vector<TextLicense> found;
    std::vector<std::string> names = license_file_names(project);
    // The joined text below follows this order, so sorting makes it independent of how the folder
    // was listed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::optional<std::string> text = utf8_file(project, name);
        if (!text) continue;
        // A file that was read counts as a source even if its wording is not recognised.
        result.sources.push_back(name);
        TextLicense license = license_from_text(*text);
        // Two files with the same licence count once, so it is not repeated in the joined text.
        if (std::none_of(found.begin(), found.end(), [&](const TextLicense& f) { return f.identifier == license.identifier; }))
            found.push_back(std::move(license));
    }
    std::optional<std::string> field;
    for (const vaults::Manifest& manifest : manifests) {
        // The first manifest with a usable field ends the search. Its path is listed as a source
        // even when the licence files decide the result.
        if ((field = manifest_license(project, manifest))) {
            result.sources.push_back(manifest.path);
            break;
        }
    }
    const bool recognised = std::any_of(found.begin(), found.end(), [](const TextLicense& f) { return f.license_class != LicenseClass::Unknown; });
    // With a custom LICENSE file and "MIT" in package.json the result is MIT; once a file is
    // recognised the field is not used.
    if (field && !recognised) {
        result.license = canonical_license(*field);
        result.license_class = license_class(*field);
        return result;
    }
    // Several recognised files count as alternatives: LICENSE-APACHE and LICENSE-MIT give
    // "Apache-2.0 OR MIT" with the freer class of the two. None serves as the mark for no class
    // yet.
    std::string joined;
    LicenseClass freest = LicenseClass::None;
    for (const TextLicense& f : found) {
        if (f.license_class == LicenseClass::Unknown) continue;
        joined += (joined.empty() ? "" : " OR ") + f.identifier;
        freest = freest == LicenseClass::None ? f.license_class : std::min(freest, f.license_class);
    }
    if (!joined.empty()) {
        result.license = joined;
        result.license_class = freest;
    }
    return result;
}

}  // namespace license
