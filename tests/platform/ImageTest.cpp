// Picture widths through the image decoder.
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "platform/image.h"

namespace {

class ImageTest : public Sandbox {};

TEST_F(ImageTest, WidthOfEachPictureKind) {
    struct Case {
        const char* file;
        int width;
    } cases[] = {
        {"red-37x5.png", 37},
        {"blue-64x9.jpg", 64},
        {"green-3x120.gif", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::image::PixelWidth(std::string(ORNAVEL_FIXTURES) + "/platform/" + c.file), c.width)
            << c.file;
}

TEST_F(ImageTest, NoWidthForWhatIsNotAPicture) {
    EXPECT_EQ(plat::image::PixelWidth(Write("notes.jpg", "just some text, not a picture")), 0);
    EXPECT_EQ(plat::image::PixelWidth(Write("empty.png", "")), 0);
    EXPECT_EQ(plat::image::PixelWidth(Path("absent.png")), 0);
}

}  // namespace
