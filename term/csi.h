#pragma once
// Carrying out control sequences: cursor motion, erasing, insertion and
// deletion, scrolling, the scroll region, modes and their reports, the
// cursor shape, the pen's attributes and the status reports.

#include "term/parser.h"
#include "term/terminal.h"

namespace term {

void csi_dispatch(Terminal& t, const CsiSequence& seq);

// The attributes of `CSI ... m` applied to the pen.
void apply_sgr(Pen& pen, const CsiSequence& seq);

}  // namespace term
