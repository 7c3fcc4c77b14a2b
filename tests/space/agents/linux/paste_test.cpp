// Pasting from the real X11 clipboard: a copied picture becomes a PNG file
// in the attachments folder that libpng reads back.
#include <gtest/gtest.h>
#include <png.h>

#include "space/agents/attach.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/linux/xclip_fixture.h"

namespace {

class PasteFromClipboard : public xclip_fixture::XClipboard {};

// What the task page's paste hands on: the copied files, else the picture.
agents::Pasted paste_from_clipboard(std::string_view project, std::uint64_t& counter) {
    const std::vector<std::string> files = plat::clipboard_files({});
    const std::optional<plat::Picture> picture = files.empty() ? plat::clipboard_picture({}) : std::nullopt;
    return agents::paste_attachments(files, picture, project, 1700000000, counter);
}

TEST_F(PasteFromClipboard, APictureBecomesAPastedPngFile) {
    ProjectFolder project;
    const std::vector<std::uint8_t> pixels = {200, 10, 20, 255, 30, 40, 50, 255, 60, 70, 80, 255};
    const std::string png = xclip_fixture::rgba_png(3, 1, pixels);
    ASSERT_FALSE(png.empty());
    offer("image/png", png);

    std::uint64_t counter = 4;
    const agents::Pasted pasted = paste_from_clipboard(project.dir(), counter);
    ASSERT_EQ(pasted.attachments.size(), 1u);
    EXPECT_EQ(pasted.attachments[0].kind, agents::AttachmentKind::Picture);
    const std::filesystem::path file = core::path_from_utf8(pasted.attachments[0].path);
    EXPECT_EQ(file.parent_path(), core::path_from_utf8(project.file(".tessaloo/attachments")));
    EXPECT_TRUE(file.filename().string().starts_with("pasted-"));
    EXPECT_TRUE(file.filename().string().ends_with("-4.png"));

    png_image back{};
    back.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&back, file.c_str())) << back.message;
    back.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> read(PNG_IMAGE_SIZE(back));
    ASSERT_TRUE(png_image_finish_read(&back, nullptr, read.data(), 0, nullptr)) << back.message;
    EXPECT_EQ(read, pixels);
}

TEST_F(PasteFromClipboard, CopiedFilesAreAttachedAsTheyAre) {
    ProjectFolder project;
    offer("text/uri-list", "file:///home/ada/shot.png\n");
    std::uint64_t counter = 0;
    const agents::Pasted pasted = paste_from_clipboard(project.dir(), counter);
    EXPECT_EQ(pasted.attachments,
              (std::vector<agents::Attachment>{{agents::AttachmentKind::File, "/home/ada/shot.png"}}));
    EXPECT_EQ(counter, 0u);
}

}  // namespace
