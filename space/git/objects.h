#pragma once
// A repository's objects read from its own files, as git stores them: loose
// objects, and packs with their index (version 2), deltas applied; the
// alternates its objects folder names are looked in too. What a commit's
// tree holds, and what HEAD names. Nothing runs: a submodule's files are
// read this way where running git in it would run what its settings name.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace git {

enum class ObjectType : std::uint8_t { Commit = 1, Tree = 2, Blob = 3, Tag = 4 };

struct GitObject {
    ObjectType type = ObjectType::Blob;
    std::string body;
};

// One file or link of a tree, with its path from the tree's top.
struct TreeFile {
    std::uint32_t mode = 0;  // 0100644, 0100755, 0120000, 0160000
    std::string id;          // raw bytes
    bool operator==(const TreeFile&) const = default;
};
using TreeFiles = std::map<std::string, TreeFile>;

class ObjectStore {
public:
    // `objects` is the repository's objects folder; `id_size` 20 or 32.
    ObjectStore(std::filesystem::path objects, std::size_t id_size);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // The object of a raw id; a message when it is not there or is damaged.
    std::expected<GitObject, std::string> read(std::string_view id);
    // The tree a commit records, as a raw id.
    std::expected<std::string, std::string> commit_tree(std::string_view commit);
    // Every file, link and submodule under a tree, by path ("/" between folders).
    std::expected<TreeFiles, std::string> tree_files(std::string_view tree);

    struct Pack;

private:
    std::expected<GitObject, std::string> read_packed(Pack& pack, std::uint64_t offset, int depth);
    std::optional<std::uint64_t> find_in_pack(const Pack& pack, std::string_view id) const;
    void open_packs();

    std::vector<std::filesystem::path> folders_;  // the objects folder, then its alternates
    std::size_t id_size_;
    std::vector<std::unique_ptr<Pack>> packs_;
    bool packs_opened_ = false;
};

// The commit HEAD names in the repository kept in `git_dir` (its refs in
// `common_dir`), as a raw id; none when it names a branch with no commit
// yet. A message when it cannot be read.
std::expected<std::optional<std::string>, std::string> head_commit(const std::filesystem::path& git_dir,
                                                                    const std::filesystem::path& common_dir,
                                                                    std::size_t id_size);

// A hex id as raw bytes; none when it is not `id_size` bytes of hex.
std::optional<std::string> raw_id(std::string_view hex, std::size_t id_size);

}  // namespace git
