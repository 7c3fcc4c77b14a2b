#include "space/agents/attach.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "render/png.h"
#include "space/agents/inside.h"

namespace agents {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPictureExtensions[] = {"png", "jpg", "gif", "jpeg", "webp"};

// `relative` inside `root` as an existing file, with ".." and links resolved.
enum class Lookup { Found, Missing, Outside };
Lookup look_inside(const fs::path& root, std::string_view relative, fs::path& found) {
    std::error_code ec;
    if (!fs::exists(root, ec)) return Lookup::Missing;
    std::optional<fs::path> inside = resolved_inside(root, relative);
    if (!inside) return Lookup::Outside;
    if (!fs::is_regular_file(*inside, ec)) return Lookup::Missing;
    found = *inside;
    return Lookup::Found;
}

}  // namespace

AttachmentKind attachment_kind_of_path(std::string_view path) {
    const std::string extension = core::ascii_lower(core::path_to_utf8(core::path_from_utf8(path).extension()));
    if (extension.size() > 1) {
        const std::string_view bare = std::string_view(extension).substr(1);
        if (std::ranges::find(kPictureExtensions, bare) != std::ranges::end(kPictureExtensions))
            return AttachmentKind::Picture;
    }
    return AttachmentKind::File;
}

std::string pasted_picture_name(std::int64_t seconds, std::uint64_t counter) {
    return "pasted-" + std::to_string(std::max<std::int64_t>(seconds, 0)) + "-" + std::to_string(counter) + ".png";
}

Pasted paste_attachments(const std::vector<std::string>& files, const std::optional<plat::Picture>& picture,
                         std::string_view project, std::int64_t now_seconds, std::uint64_t& counter) {
    Pasted pasted;
    for (const std::string& file : files) pasted.attachments.push_back({AttachmentKind::File, file});
    if (!files.empty() || !picture) return pasted;

    const std::string name = pasted_picture_name(now_seconds, counter++);
    const std::string path =
        core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "attachments" / core::path_from_utf8(name));
    const std::size_t row = static_cast<std::size_t>(picture->width) * 4;
    if (picture->width == 0 || picture->height == 0 || picture->pixels.size() < row * picture->height) {
        pasted.notice = JobNotice{NoticeKind::Error, "The picture was not attached",
                                  path + ": the clipboard's picture is empty or cut short."};
        return pasted;
    }
    const std::vector<std::uint8_t> png = render::encode_png(picture->pixels, picture->width, picture->height, row);
    auto written = core::write_file_atomic(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!written) {
        pasted.notice = JobNotice{NoticeKind::Error, "The picture was not attached", path + ": " + written.error()};
        return pasted;
    }
    pasted.attachments.push_back({AttachmentKind::Picture, path});
    return pasted;
}

TaskFile find_task_file(std::string_view project, const std::optional<std::string>& worktree, std::string_view path) {
    while (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
    fs::path found;
    Lookup in_worktree = Lookup::Missing;
    if (worktree) {
        in_worktree = look_inside(core::path_from_utf8(*worktree), path, found);
        if (in_worktree == Lookup::Found) return {core::path_to_utf8(found), std::nullopt};
    }
    const Lookup in_project = look_inside(core::path_from_utf8(project), path, found);
    if (in_project == Lookup::Found) return {core::path_to_utf8(found), std::nullopt};
    if (in_project == Lookup::Outside || in_worktree == Lookup::Outside) {
        return {std::nullopt, JobNotice{NoticeKind::Information, "Not found",
                                        std::string(path) + " is outside the project."}};
    }
    return {std::nullopt, JobNotice{NoticeKind::Information, "Not found",
                                    std::string(path) + " is not there yet: the job may be the one to make it."}};
}

}  // namespace agents
