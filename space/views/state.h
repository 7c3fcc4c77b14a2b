#pragma once
// The views' part of the App state: the spaces open beside the project, the
// saved spaces of spaces.toml and their popup.

#include <optional>
#include <vector>

#include "core/spaces.h"
#include "space/views/spaces.h"
#include "space/views/spacespopup.h"

namespace views {

struct ViewsState {
    SpacesState open;
    std::vector<core::Space> saved;          // from spaces.toml
    std::optional<SavedSpacesPopup> popup;   // open over the views
};

}  // namespace views
