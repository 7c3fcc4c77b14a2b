/*
 * Plain value types, one for each request a click can raise, gathered in one variant so that a
 * single callback carries them all; each compares by value.
 */
#pragma once
// What the Eco card asks for.

#include <cstdint>
#include <string>
#include <variant>

#include "space/eco/writer.h"

namespace eco {

struct Switch {
    bool on = false;
    bool operator==(const Switch&) const = default;
};
struct Preview {
    Measure measure = Measure::quiet_runner;
    AgentKind agent = AgentKind::claude;
    bool operator==(const Preview&) const = default;
};
struct Write {
    bool operator==(const Write&) const = default;
};
struct Cancel {
    bool operator==(const Cancel&) const = default;
};
struct Dismiss {
    std::string key;
    bool operator==(const Dismiss&) const = default;
};
// Reaches further than Dismiss: it names a tip's kind, so it can cover tips whose keys differ.
struct Mute {
    std::string kind;
    bool operator==(const Mute&) const = default;
};
struct Copy {
    std::string text;
    bool operator==(const Copy&) const = default;
};

using EcoAction = std::variant<Switch, Preview, Write, Cancel, Dismiss, Mute, Copy>;

}  // namespace eco
