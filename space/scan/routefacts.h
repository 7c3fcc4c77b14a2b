#pragma once
// What the route reader of approutes.h learns of one source before it joins
// the project's files: the framework objects the source makes, the names it
// imports, where it mounts one object on another, and the routes it
// declares on an object by the name written. Python's facts come from
// pyroutes.cpp, a script's from jsroutes.cpp; internal to space/scan.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scan {

// How a mount's prefix meets the object's own: Flask's registration prefix
// replaces the blueprint's; the others add to it.
enum class Style : std::uint8_t { Flask, Adds };

struct Made {
    std::string name;
    std::string prefix;  // its own, without a final "/"
    Style style = Style::Adds;
};

// A name the file imports: from a Python module ("..pkg.mod") or a script's
// specifier, `name` what it is there ("default" for a script's default
// export; empty when the name is the module itself).
struct Binding {
    std::string module;
    std::string name;
};

struct Mount {
    std::string parent, child;  // as written in the file
    std::string prefix;         // without a final "/"
    bool has_prefix = false;
    Style style = Style::Adds;
};

struct Pending {
    std::string receiver;
    std::string method;  // empty: those of `view_class`, else GET
    std::string path;
    std::string view_class;
    std::uint64_t line = 0;
};

struct FileFacts {
    std::vector<Made> made;
    std::unordered_map<std::string, Binding> bindings;
    std::string default_export;
    std::vector<Mount> mounts;
    std::vector<Pending> routes;
    std::unordered_map<std::string, std::vector<std::string>> class_methods;
};

std::string upper(std::string_view text);
// A method's name in lower case ("get", never "Get").
bool is_method_name(std::string_view name);
std::string without_final_slash(std::string_view prefix);
// "c" of "a.b.c", and "a.b".
std::string_view last_part(std::string_view dotted);
std::string_view before_last_part(std::string_view dotted);

FileFacts python_route_facts(std::string_view text);
FileFacts script_route_facts(std::string_view text);
// Whether a source can declare or mount anything; the others are read only
// when an import or a mount leads to them (where an object is made).
bool python_worth_reading(std::string_view text);
bool script_worth_reading(std::string_view text);

}  // namespace scan
