#pragma once
// The project's file index as far as the file list gives it: the files, how
// many there are and in how many folders. The languages come with the
// language scan; until then the index names none.

#include <string>
#include <vector>

#include "space/scan/result.h"

namespace scan {

// `files` relative to the project, "/" between names. Every folder that
// holds a file, or a folder that does, counts once; the project's root does
// not count.
FileIndex file_index_of(std::vector<std::string> files);

}  // namespace scan
