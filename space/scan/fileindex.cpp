/*
 * Builds the index from the file list, counting each distinct folder prefix once.
 */
#include "space/scan/fileindex.h"

#include <set>
#include <string_view>

namespace scan {

FileIndex file_index_of(std::vector<std::string> files) {
    // Views into `files`, which is moved only after their last use: "a/b/c.cpp" adds "a" and
    // "a/b".
    std::set<std::string_view> folders;
    for (const std::string& file : files)
        for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
            folders.insert(std::string_view(file).substr(0, slash));
    FileIndex index;
    index.ready = true;
    index.file_count = files.size();
    index.folder_count = folders.size();
    index.files = std::move(files);
    return index;
}

}  // namespace scan
