/*
 * Writes images to PNG files and reads them back, then checks how failures are reported: saving
 * returns false and loading returns an empty image. Both tests share one output folder, which is
 * created on demand and keeps files from earlier runs.
 */
#include "platform/sdl/png_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace zivolo;

namespace {

std::filesystem::path scratch() {
    auto dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "test-output" / "png_file";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(PngFile, KeepsEveryPixelAndItsAlpha) {
    Image image(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // With x up to 6 and y up to 4 the largest values are 216, 240, 255 and 244, so no
            // cast loses anything. Alpha is 0 at the first pixel, so the colour of a fully
            // transparent pixel has to survive too.
            image.set_pixel(x, y,
                            {static_cast<uint8_t>(x * 36), static_cast<uint8_t>(y * 60),
                             static_cast<uint8_t>(255 - x * y), static_cast<uint8_t>(40 * x + y)});
        }
    }
    const std::string path = (scratch() / "pattern.png").string();
    ASSERT_TRUE(PngFile::save(path, image));
    const Image back = PngFile::load(path);
    ASSERT_EQ(back.width(), 7);
    ASSERT_EQ(back.height(), 5);
    EXPECT_EQ(back.rgba(), image.rgba());
}

TEST(PngFile, FailuresLeaveNothing) {
    const auto dir = scratch();
    EXPECT_FALSE(PngFile::save((dir / "empty.png").string(), Image()));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
    EXPECT_FALSE(PngFile::save((dir / "no" / "such" / "folder.png").string(), Image(2, 2)));
    EXPECT_TRUE(PngFile::load((dir / "missing.png").string()).empty());

    std::ofstream(dir / "text.png") << "not a picture at all";
    EXPECT_TRUE(PngFile::load((dir / "text.png").string()).empty());

    // A good file cut short after its header.
    ASSERT_TRUE(PngFile::save((dir / "whole.png").string(), Image(64, 64, {1, 2, 3, 255})));
    // The copy from an earlier run may still be there, and copy_file would fail on it without the
    // overwrite option.
    std::filesystem::copy_file(dir / "whole.png", dir / "cut.png",
                               std::filesystem::copy_options::overwrite_existing);
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so at 60 the image size is still
    // readable.
    std::filesystem::resize_file(dir / "cut.png", 60);
    EXPECT_TRUE(PngFile::load((dir / "cut.png").string()).empty());
}
