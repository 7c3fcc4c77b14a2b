#pragma once
// Rewriting a requirements file so that it pins one package at a new
// version, keeping the line's extras and environment marker.

#include <string>
#include <string_view>

namespace deps {

// ASCII lower case with every "_" turned into "-" (dots stay).
std::string normalize_dist_name(std::string_view name);

// The line to write in place of `line`: the first line that names the
// package (by its normalised name) becomes name[extras]==version; marker,
// and `matched` is set; every other line, and every line after a match,
// comes back as it came. A line continued with " \" keeps its " \".
std::string pin_requirement_line(std::string_view line, std::string_view package, std::string_view version,
                                 bool& matched);

}  // namespace deps
