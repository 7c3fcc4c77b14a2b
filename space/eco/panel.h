#pragma once
// The Eco card's model: the measure rows, the tip cards, the tokens a
// session by kind of prompt before and with Eco, and the pending preview.
// Built whenever the state changes, never per frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/eco/action.h"
#include "space/eco/session.h"
#include "space/eco/tips.h"

namespace eco {

struct EcoState;

struct AddButton {
    std::string label;
    Preview action;
};

struct MeasureRow {
    std::string name;
    std::string summary;
    std::vector<AddButton> add_buttons;
    bool state = false;     // the measure is in effect
    bool measured = false;  // its summary holds figures it measured: only then it shows its tick
};

struct KindRow {
    std::string label;
    std::uint64_t average_off = 0;
    std::uint64_t average_on = 0;
    std::uint32_t sessions_off = 0;
    std::uint32_t sessions_on = 0;
};

struct PreviewModel {
    std::string title;
    std::string path;   // as the card shows it: relative to the project when inside it
    std::string shown;  // the text to add
    std::string error;  // when set, path and shown are empty and nothing can be written
};

struct PanelModel {
    std::vector<MeasureRow> rows;
    std::vector<TipCard> cards;
    std::vector<KindRow> kind_rows;
    std::optional<PreviewModel> preview;
    bool built_on = false;
    std::uint64_t revision = 0;
};

// "Nothing measured yet", or "1.5k saved, 1 run".
std::string saved_summary(std::uint64_t saved, std::uint64_t count, std::string_view one, std::string_view many);
// "1 session", "2 sessions": the count with the word that agrees with it.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);
// "12k → 8k (-33%)"; a before of 0 shows no percentage ("0 → 5").
std::string figure_text(std::uint64_t before, std::uint64_t with);
std::string add_to_file_label(AgentKind agent);
std::string add_to_agent_label(AgentKind agent);

// The state's sessions seen within `window` seconds of `now`, newest first.
std::vector<const SessionRecord*> recent_sessions(const EcoState& state, std::uint64_t now, std::uint64_t window);

void build_eco_view(EcoState& state, std::uint64_t now);

}  // namespace eco
