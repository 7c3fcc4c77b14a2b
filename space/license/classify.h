#pragma once
// Licence texts as package metadata gives them (identifiers, expressions,
// slash lists, full names, marketing words, links, "UNLICENSED") turned
// into how far a licence reaches into the project that ships it, and a
// canonical text under which equal licences group. Pure text functions,
// ASCII case-insensitive; nothing here fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace license {

// Higher is more restrictive. LocalPath and None are the scan's own values:
// the classifier never gives them.
enum class LicenseClass : std::uint8_t {
    LocalPath = 0,
    Permissive = 1,
    WeakCopyleft = 2,
    StrongCopyleft = 3,
    NetworkCopyleft = 4,
    Proprietary = 5,
    Unknown = 6,
    None = 255,  // a project without a licence
};

struct Classified {
    LicenseClass license_class = LicenseClass::Unknown;
    std::optional<std::string> identifier;
    bool operator==(const Classified&) const = default;
};

// One licence: a name, an identifier, or an identifier with an exception.
Classified classify_license(std::string_view text);

// An expression: parentheses group, WITH binds first, AND takes its
// strictest term and OR its freest alternative; "/" separates alternatives
// unless the text is a link.
LicenseClass license_class(std::string_view expression);

// The text equal licences share ("MIT/Apache-2.0" and "Apache-2.0 OR MIT"
// give "Apache-2.0 OR MIT"); "None given" for an empty text.
std::string canonical_license(std::string_view expression);

// The slices of `text` between occurrences of " word " (ASCII case
// ignored), untrimmed; the text itself when the word is not there.
std::vector<std::string_view> split_on_word(std::string_view text, std::string_view word);

// Byte order after ASCII lower-casing.
bool license_name_less(std::string_view a, std::string_view b);

}  // namespace license
