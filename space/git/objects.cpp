#include "space/git/objects.h"

#include <algorithm>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "space/git/inflate.h"
#include "space/git/objectid.h"

namespace git {

namespace fs = std::filesystem;

namespace {

// Trees and commits are small; a blob past this is not read.
constexpr std::size_t kObjectLimit = 64u << 20;
// git stops at 50 deltas by default; a longer chain is taken as damage.
constexpr int kDeltaDepthLimit = 1000;
constexpr std::size_t kTreeDepthLimit = 256;
constexpr std::uintmax_t kSmallFileLimit = 1u << 20;
constexpr std::uintmax_t kPackIndexLimit = 1u << 30;
constexpr std::size_t kPackEntryHead = 32;  // the longest entry header, an OFS_DELTA's offset included

std::optional<std::string> read_file_limited(const fs::path& path, std::uintmax_t limit) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::uint32_t be32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::optional<ObjectType> type_named(std::string_view name) {
    if (name == "commit") return ObjectType::Commit;
    if (name == "tree") return ObjectType::Tree;
    if (name == "blob") return ObjectType::Blob;
    if (name == "tag") return ObjectType::Tag;
    return std::nullopt;
}

// A delta's size header: seven bits a byte, the low ones first.
std::optional<std::uint64_t> delta_size(std::string_view delta, std::size_t& at) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= delta.size()) return std::nullopt;
        const unsigned char c = static_cast<unsigned char>(delta[at++]);
        value |= std::uint64_t(c & 0x7F) << shift;
        if (!(c & 0x80)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> apply_delta(std::string_view base, std::string_view delta) {
    std::size_t at = 0;
    const auto source = delta_size(delta, at);
    const auto target = delta_size(delta, at);
    if (!source || !target || *source != base.size() || *target > kObjectLimit) return std::nullopt;
    std::string out;
    out.reserve(static_cast<std::size_t>(*target));
    while (at < delta.size()) {
        const unsigned char op = static_cast<unsigned char>(delta[at++]);
        if (op & 0x80) {
            std::uint64_t offset = 0, size = 0;
            for (int i = 0; i < 4; ++i)
                if (op & (1 << i)) {
                    if (at >= delta.size()) return std::nullopt;
                    offset |= std::uint64_t(static_cast<unsigned char>(delta[at++])) << (8 * i);
                }
            for (int i = 0; i < 3; ++i)
                if (op & (0x10 << i)) {
                    if (at >= delta.size()) return std::nullopt;
                    size |= std::uint64_t(static_cast<unsigned char>(delta[at++])) << (8 * i);
                }
            if (size == 0) size = 0x10000;
            if (offset > base.size() || size > base.size() - offset) return std::nullopt;
            out.append(base.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
        } else if (op != 0) {
            if (delta.size() - at < op) return std::nullopt;
            out.append(delta.substr(at, op));
            at += op;
        } else {
            return std::nullopt;  // reserved
        }
        if (out.size() > *target) return std::nullopt;
    }
    if (out.size() != *target) return std::nullopt;
    return out;
}

}  // namespace

struct ObjectStore::Pack {
    std::string index;  // the .idx file
    std::uint32_t count = 0;
    fs::path pack_path;
    std::ifstream pack;
    std::uint64_t pack_size = 0;
};

ObjectStore::ObjectStore(fs::path objects, std::size_t id_size) : id_size_(id_size) {
    folders_.push_back(objects);
    // Alternates name more object folders, one a line (relative to this one).
    if (auto text = read_file_limited(objects / "info" / "alternates", kSmallFileLimit)) {
        std::string_view rest = *text;
        while (!rest.empty() && folders_.size() < 16) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = core::trim(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (line.empty() || line.front() == '#') continue;
            const fs::path named = core::path_from_bytes(line);
            folders_.push_back(named.is_absolute() ? named : objects / named);
        }
    }
}

ObjectStore::~ObjectStore() = default;

void ObjectStore::open_packs() {
    packs_opened_ = true;
    const std::size_t fixed = 8 + 256 * 4;
    for (const fs::path& folder : folders_) {
        std::error_code ec;
        for (fs::directory_iterator it(folder / "pack", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path path = it->path();
            if (path.extension() != ".idx") continue;
            auto index = read_file_limited(path, kPackIndexLimit);
            if (!index || index->size() < fixed || index->substr(0, 4) != "\xFFtOc" || be32(*index, 4) != 2) continue;
            auto pack = std::make_unique<Pack>();
            pack->count = be32(*index, 8 + 255 * 4);
            const std::uint64_t tables = fixed + std::uint64_t(pack->count) * (id_size_ + 8);
            if (index->size() < tables) continue;
            pack->index = std::move(*index);
            pack->pack_path = fs::path(path).replace_extension(".pack");
            pack->pack_size = fs::file_size(pack->pack_path, ec);
            if (ec) continue;
            pack->pack.open(pack->pack_path, std::ios::binary);
            if (!pack->pack) continue;
            packs_.push_back(std::move(pack));
        }
    }
}

std::optional<std::uint64_t> ObjectStore::find_in_pack(const Pack& pack, std::string_view id) const {
    const std::size_t fanout = 8;
    const auto first = static_cast<unsigned char>(id[0]);
    std::uint32_t low = first == 0 ? 0 : be32(pack.index, fanout + (first - 1) * 4);
    std::uint32_t high = be32(pack.index, fanout + first * 4);
    if (high > pack.count || low > high) return std::nullopt;
    const std::size_t ids = fanout + 256 * 4;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const std::string_view at = std::string_view(pack.index).substr(ids + std::size_t(mid) * id_size_, id_size_);
        if (at == id) {
            const std::size_t offsets = ids + std::size_t(pack.count) * (id_size_ + 4);
            const std::uint32_t small = be32(pack.index, offsets + std::size_t(mid) * 4);
            if (!(small & 0x80000000u)) return small;
            const std::size_t large = offsets + std::size_t(pack.count) * 4 + std::size_t(small & 0x7FFFFFFFu) * 8;
            if (large + 8 > pack.index.size()) return std::nullopt;
            return (std::uint64_t(be32(pack.index, large)) << 32) | be32(pack.index, large + 4);
        }
        if (at < id) low = mid + 1;
        else high = mid;
    }
    return std::nullopt;
}

std::expected<GitObject, std::string> ObjectStore::read_packed(Pack& pack, std::uint64_t offset, int depth) {
    const std::string damaged = "The pack " + core::path_to_utf8(pack.pack_path.filename()) + " is damaged.";
    if (depth > kDeltaDepthLimit || offset >= pack.pack_size) return std::unexpected(damaged);
    // The entry's head first, to learn its size; then the whole of its compressed data.
    auto read_at = [&](std::uint64_t at, std::uint64_t size) -> std::optional<std::string> {
        size = std::min<std::uint64_t>(size, pack.pack_size - at);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        pack.pack.clear();
        pack.pack.seekg(static_cast<std::streamoff>(at));
        pack.pack.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (static_cast<std::uint64_t>(pack.pack.gcount()) != size) return std::nullopt;
        return bytes;
    };
    auto head = read_at(offset, kPackEntryHead);
    if (!head || head->empty()) return std::unexpected(damaged);
    std::size_t at = 0;
    unsigned char c = static_cast<unsigned char>((*head)[at++]);
    const int type = (c >> 4) & 7;
    std::uint64_t size = c & 15;
    for (int shift = 4; c & 0x80; shift += 7) {
        if (at >= head->size() || shift > 60) return std::unexpected(damaged);
        c = static_cast<unsigned char>((*head)[at++]);
        size |= std::uint64_t(c & 0x7F) << shift;
    }
    if (size > kObjectLimit) return std::unexpected("An object is larger than this reader takes.");
    std::optional<std::uint64_t> base_offset;
    std::optional<std::string> base_id;
    if (type == 6) {
        if (at >= head->size()) return std::unexpected(damaged);
        c = static_cast<unsigned char>((*head)[at++]);
        std::uint64_t back = c & 0x7F;
        while (c & 0x80) {
            if (at >= head->size() || back > (std::uint64_t(1) << 56)) return std::unexpected(damaged);
            c = static_cast<unsigned char>((*head)[at++]);
            back = ((back + 1) << 7) | (c & 0x7F);
        }
        if (back == 0 || back > offset) return std::unexpected(damaged);
        base_offset = offset - back;
    } else if (type == 7) {
        if (head->size() - at < id_size_) return std::unexpected(damaged);
        base_id = head->substr(at, id_size_);
        at += id_size_;
    } else if (type < 1 || type > 4) {
        return std::unexpected(damaged);
    }
    // Deflate adds at most five bytes a 16 KB block to what it stores, and zlib six.
    auto data = read_at(offset + at, size + size / 16384 * 5 + 64);
    if (!data) return std::unexpected(damaged);
    auto inflated = inflate_zlib(*data, static_cast<std::size_t>(size));
    if (!inflated || inflated->bytes.size() != size) return std::unexpected(damaged);
    if (!base_offset && !base_id) return GitObject{static_cast<ObjectType>(type), std::move(inflated->bytes)};
    auto base = base_offset ? read_packed(pack, *base_offset, depth + 1) : read(*base_id);
    if (!base) return base;
    auto applied = apply_delta(base->body, inflated->bytes);
    if (!applied) return std::unexpected(damaged);
    return GitObject{base->type, std::move(*applied)};
}

std::expected<GitObject, std::string> ObjectStore::read(std::string_view id) {
    if (id.size() != id_size_) return std::unexpected(std::string("Not an object id."));
    const std::string name = hex_id(id);
    for (const fs::path& folder : folders_) {
        const fs::path loose = folder / name.substr(0, 2) / name.substr(2);
        auto bytes = read_file_limited(loose, kObjectLimit);
        if (!bytes) continue;
        auto inflated = inflate_zlib(*bytes, kObjectLimit + 64);
        const std::string damaged = "The object " + name + " is damaged.";
        if (!inflated) return std::unexpected(damaged);
        const std::string_view whole = inflated->bytes;
        const std::size_t space = whole.find(' '), nul = whole.find('\0');
        if (space == std::string_view::npos || nul == std::string_view::npos || space > nul)
            return std::unexpected(damaged);
        const auto type = type_named(whole.substr(0, space));
        if (!type || std::to_string(whole.size() - nul - 1) != whole.substr(space + 1, nul - space - 1))
            return std::unexpected(damaged);
        return GitObject{*type, std::string(whole.substr(nul + 1))};
    }
    if (!packs_opened_) open_packs();
    for (auto& pack : packs_)
        if (auto offset = find_in_pack(*pack, id)) return read_packed(*pack, *offset, 0);
    return std::unexpected("The object " + name + " is not in the repository.");
}

std::expected<std::string, std::string> ObjectStore::commit_tree(std::string_view commit) {
    auto object = read(commit);
    if (!object) return std::unexpected(object.error());
    if (object->type != ObjectType::Commit || !object->body.starts_with("tree "))
        return std::unexpected(std::string("HEAD names no commit."));
    const std::string_view line = std::string_view(object->body).substr(5, object->body.find('\n') - 5);
    auto id = raw_id(line, id_size_);
    if (!id) return std::unexpected(std::string("The commit names no tree."));
    return *id;
}

std::expected<TreeFiles, std::string> ObjectStore::tree_files(std::string_view tree) {
    TreeFiles files;
    struct Pending {
        std::string id, prefix;
        std::size_t depth;
    };
    std::vector<Pending> pending{{std::string(tree), "", 0}};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        auto object = read(next.id);
        if (!object) return std::unexpected(object.error());
        if (object->type != ObjectType::Tree) return std::unexpected(std::string("A tree names no tree."));
        std::string_view body = object->body;
        while (!body.empty()) {
            const std::size_t space = body.find(' '), nul = body.find('\0');
            if (space == std::string_view::npos || nul == std::string_view::npos || space > nul ||
                body.size() - nul - 1 < id_size_)
                return std::unexpected(std::string("A tree is damaged."));
            std::uint32_t mode = 0;
            for (char d : body.substr(0, space)) {
                if (d < '0' || d > '7') return std::unexpected(std::string("A tree is damaged."));
                mode = mode * 8 + static_cast<std::uint32_t>(d - '0');
            }
            const std::string path = next.prefix + std::string(body.substr(space + 1, nul - space - 1));
            const std::string id(body.substr(nul + 1, id_size_));
            body.remove_prefix(nul + 1 + id_size_);
            if ((mode & 0170000) == 0040000) {
                if (next.depth >= kTreeDepthLimit) return std::unexpected(std::string("A tree is nested too deep."));
                pending.push_back({id, path + "/", next.depth + 1});
            } else {
                // Old trees may say 0100664 for a plain file: git reads it as 0100644.
                if ((mode & 0170000) == 0100000) mode = (mode & 0111) ? 0100755 : 0100644;
                files[path] = TreeFile{mode, id};
            }
        }
    }
    return files;
}

std::optional<std::string> raw_id(std::string_view text, std::size_t id_size) {
    if (text.size() != id_size * 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (char d : text.substr(i, 2)) {
            value <<= 4;
            if (d >= '0' && d <= '9') value |= d - '0';
            else if (d >= 'a' && d <= 'f') value |= d - 'a' + 10;
            else if (d >= 'A' && d <= 'F') value |= d - 'A' + 10;
            else return std::nullopt;
        }
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::expected<std::optional<std::string>, std::string> head_commit(const fs::path& git_dir, const fs::path& common_dir,
                                                                    std::size_t id_size) {
    auto head = read_file_limited(git_dir / "HEAD", kSmallFileLimit);
    if (!head) return std::unexpected(std::string("HEAD cannot be read."));
    std::string text(core::trim(*head));
    // A symbolic ref names another, which may itself be one; a loop of them is cut.
    for (int hops = 0; hops < 8; ++hops) {
        if (!text.starts_with("ref:")) {
            auto id = raw_id(text, id_size);
            if (!id) return std::unexpected(std::string("HEAD cannot be read."));
            return std::optional<std::string>(*id);
        }
        const std::string ref(core::trim(std::string_view(text).substr(4)));
        if (!ref.starts_with("refs/") || ref.find("..") != std::string::npos)
            return std::unexpected(std::string("HEAD cannot be read."));
        if (auto loose = read_file_limited(common_dir / core::path_from_bytes(ref), kSmallFileLimit)) {
            text = std::string(core::trim(*loose));
            continue;
        }
        auto packed = read_file_limited(common_dir / "packed-refs", 1u << 28);
        if (!packed) return std::optional<std::string>();
        std::string_view rest = *packed;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const std::size_t space = line.find(' ');
            if (space != std::string_view::npos && core::trim(line.substr(space + 1)) == ref)
                if (auto id = raw_id(line.substr(0, space), id_size)) return std::optional<std::string>(*id);
        }
        return std::optional<std::string>();  // a branch with no commit yet
    }
    return std::unexpected(std::string("HEAD cannot be read."));
}

}  // namespace git
