#include "space/agents/attach.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/project_fixture.h"

#ifdef TESSALOO_HAVE_LIBPNG
#include <png.h>
#endif

namespace {

using agents::Attachment;
using agents::AttachmentKind;

plat::Picture two_by_one() {
    return plat::Picture{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
}

TEST(Attachments, KindFollowsTheExtension) {
    struct Row {
        const char* path;
        AttachmentKind kind;
    };
    const Row rows[] = {{"/a/shot.PNG", AttachmentKind::Picture}, {"b.jpeg", AttachmentKind::Picture},
                        {"c.webp", AttachmentKind::Picture},      {"d.Gif", AttachmentKind::Picture},
                        {"e.svg", AttachmentKind::File},          {"png", AttachmentKind::File},
                        {"f.png.txt", AttachmentKind::File},      {"g.", AttachmentKind::File}};
    for (const Row& row : rows) EXPECT_EQ(agents::attachment_kind_of_path(row.path), row.kind) << row.path;
    EXPECT_EQ(agents::pasted_picture_name(-5, 3), "pasted-0-3.png");
}

TEST(Attachments, TwoPastesInOneSecondGetTheirOwnFiles) {
    ProjectFolder project;
    std::uint64_t counter = 0;
    const auto first = agents::paste_attachments({}, two_by_one(), project.dir(), 1767000000, counter);
    const auto second = agents::paste_attachments({}, two_by_one(), project.dir(), 1767000000, counter);
    ASSERT_EQ(first.attachments.size(), 1u);
    ASSERT_EQ(second.attachments.size(), 1u);
    EXPECT_FALSE(first.notice || second.notice);
    EXPECT_EQ(first.attachments[0].kind, AttachmentKind::Picture);
    EXPECT_EQ(core::path_from_utf8(first.attachments[0].path),
              core::path_from_utf8(project.file(".tessaloo/attachments/pasted-1767000000-0.png")));
    EXPECT_EQ(core::path_from_utf8(second.attachments[0].path),
              core::path_from_utf8(project.file(".tessaloo/attachments/pasted-1767000000-1.png")));
    EXPECT_TRUE(project.exists(".tessaloo/attachments/pasted-1767000000-1.png"));
    EXPECT_EQ(counter, 2u);
}

TEST(Attachments, CopiedFilesWinOverAPicture) {
    ProjectFolder project;
    std::uint64_t counter = 0;
    const auto pasted = agents::paste_attachments({"/x/shot.png", "/x/notes.txt"}, two_by_one(), project.dir(), 1, counter);
    EXPECT_EQ(pasted.attachments, (std::vector<Attachment>{{AttachmentKind::File, "/x/shot.png"},
                                                           {AttachmentKind::File, "/x/notes.txt"}}));
    EXPECT_FALSE(project.exists(".tessaloo/attachments"));
    EXPECT_EQ(counter, 0u);
    EXPECT_TRUE(agents::paste_attachments({}, std::nullopt, project.dir(), 1, counter).attachments.empty());
}

TEST(Attachments, APictureThatCannotBeWrittenIsReported) {
    ProjectFolder project;
    project.write(".tessaloo", "a file where the folder should be");
    std::uint64_t counter = 7;
    const auto pasted = agents::paste_attachments({}, two_by_one(), project.dir(), 5, counter);
    EXPECT_TRUE(pasted.attachments.empty());
    ASSERT_TRUE(pasted.notice);
    EXPECT_EQ(pasted.notice->title, "The picture was not attached");
    EXPECT_NE(pasted.notice->text.find("pasted-5-7.png: "), std::string::npos);
    EXPECT_EQ(counter, 8u);
}

TEST(Attachments, PastedPictureReadsBackThroughLibpng) {
#ifndef TESSALOO_HAVE_LIBPNG
    GTEST_SKIP() << "no libpng in this build";
#else
    ProjectFolder project;
    std::uint64_t counter = 0;
    const auto pasted = agents::paste_attachments({}, two_by_one(), project.dir(), 9, counter);
    ASSERT_EQ(pasted.attachments.size(), 1u);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, pasted.attachments[0].path.c_str())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(pixels, two_by_one().pixels);
#endif
}

struct TaskFolders : ProjectFolder {
    TaskFolders() {
        write("src/app.ts", "project copy");
        write("wt/src/app.ts", "worktree copy");
        write("only-project.md", "x");
        write("../tessaloo-outside-secret.txt", "secret");
    }
    ~TaskFolders() {
        std::error_code ec;
        std::filesystem::remove(core::path_from_utf8(file("../tessaloo-outside-secret.txt")), ec);
    }
    std::optional<std::string> worktree() const { return file("wt"); }
};

std::string canonical(const std::string& path) {
    return core::path_to_utf8(std::filesystem::weakly_canonical(core::path_from_utf8(path)));
}

TEST(Attachments, TaskFilesOpenFromTheWorktreeFirstThenTheProject) {
    TaskFolders folders;
    struct Row {
        const char* named;
        bool with_worktree;
        std::string opens;
    };
    const Row rows[] = {
        {"/src/app.ts", true, canonical(folders.file("wt/src/app.ts"))},
        {"\\/src/app.ts", false, canonical(folders.file("src/app.ts"))},
        {"only-project.md", true, canonical(folders.file("only-project.md"))},
        {"src/../only-project.md", false, canonical(folders.file("only-project.md"))},
    };
    for (const Row& row : rows) {
        auto found = agents::find_task_file(folders.dir(), row.with_worktree ? folders.worktree() : std::nullopt,
                                            row.named);
        ASSERT_TRUE(found.path) << row.named;
        EXPECT_EQ(*found.path, row.opens) << row.named;
    }
    auto missing = agents::find_task_file(folders.dir(), folders.worktree(), "/src/new.ts");
    ASSERT_TRUE(missing.notice);
    EXPECT_EQ(missing.notice->title, "Not found");
    EXPECT_EQ(missing.notice->text, "src/new.ts is not there yet: the job may be the one to make it.");
}

void expect_outside(const TaskFolders& folders, const std::string& path) {
    auto found = agents::find_task_file(folders.dir(), folders.worktree(), path);
    EXPECT_FALSE(found.path) << path;
    ASSERT_TRUE(found.notice) << path;
    EXPECT_EQ(found.notice->title, "Not found");
    EXPECT_EQ(found.notice->text, path + " is outside the project.");
}

TEST(Attachments, NoTaskPathClimbsOutOfTheProject) {
    TaskFolders folders;
    for (const char* path : {"../tessaloo-outside-secret.txt", "src/../../tessaloo-outside-secret.txt",
                             "wt/../../tessaloo-outside-secret.txt"}) {
        expect_outside(folders, path);
    }
}

TEST(Attachments, NoTaskPathFollowsALinkOutOfTheProject) {
    TaskFolders folders;
    std::error_code ec;
    std::filesystem::create_symlink(core::path_from_utf8(folders.file("../tessaloo-outside-secret.txt")),
                                    core::path_from_utf8(folders.file("link.txt")), ec);
    if (ec) GTEST_SKIP() << "links cannot be made here: " << ec.message();
    expect_outside(folders, "link.txt");
}

}  // namespace
