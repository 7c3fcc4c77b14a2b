// The X11 clipboard's copied files and pictures, set with xclip on an X
// server of the test's own.
#include "plat/clipboard.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tests/plat/linux/xclip_fixture.h"

namespace {

using xclip_fixture::XClipboard;

TEST_F(XClipboard, CopiedFilesArriveAsPaths) {
    offer("text/uri-list", "# copied\r\nfile:///tmp/a%20b.txt\r\nfile://localhost/srv/c.png\r\nhttp://x/y\r\n");
    EXPECT_EQ(plat::clipboard_files({}), (std::vector<std::string>{"/tmp/a b.txt", "/srv/c.png"}));
    EXPECT_FALSE(plat::clipboard_picture({}));
}

TEST_F(XClipboard, APngPictureArrivesAsPixels) {
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 64};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string png(size, '\0');
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr));
    offer("image/png", png);
    auto picture = plat::clipboard_picture({});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->pixels, pixels);
    EXPECT_TRUE(plat::clipboard_files({}).empty());
}

}  // namespace
