#pragma once
// Attachments of a task or a question: files the user picks or pastes, and
// pictures pasted from the clipboard (kept in .tessaloo/attachments), and
// finding a file a task names.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/clipboard.h"
#include "space/agents/notice.h"

namespace agents {

enum class AttachmentKind : std::uint8_t { Picture = 0, File = 1 };
struct Attachment {
    AttachmentKind kind = AttachmentKind::File;
    std::string path;
    bool operator==(const Attachment&) const = default;
};

// Picture when the extension, in lower case, is png, jpg, gif, jpeg or webp.
AttachmentKind attachment_kind_of_path(std::string_view path);
// "pasted-<seconds>-<counter>.png"; a clock before the epoch counts as 0.
std::string pasted_picture_name(std::int64_t seconds, std::uint64_t counter);

// What a paste adds, in order, and the notice when a picture was not kept.
struct Pasted {
    std::vector<Attachment> attachments;
    std::optional<JobNotice> notice;
};
// Copied files win over a picture; a picture is written as PNG into the
// attachments folder, and the counter moves on even when that fails.
Pasted paste_attachments(const std::vector<std::string>& files, const std::optional<plat::Picture>& picture,
                         std::string_view project, std::int64_t now_seconds, std::uint64_t& counter);


// Where a path named by a task opens: inside the task's worktree when the
// file is there, else inside the project. Leading separators are dropped;
// "..", absolute paths and links that lead out of the folder do not count
// as inside it.
struct TaskFile {
    std::optional<std::string> path;  // the file to open
    std::optional<JobNotice> notice;  // else why not
};
TaskFile find_task_file(std::string_view project, const std::optional<std::string>& worktree, std::string_view path);

}  // namespace agents
