#pragma once
// The database feature's state: the editor's install as its jobs leave it.

#include "space/db/results.h"

namespace db {

struct DbState {
    EditorInstall editor;
};

}  // namespace db
