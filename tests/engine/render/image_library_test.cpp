/*
 * Opens a shared library by file name at run time, then checks either the three function pointers
 * it hands out or the text of the error it reports.
 */
#include "engine/render/image_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::ImageLibrary;

TEST(ImageLibraryTest, OpenResolvesEveryCallOrSaysWhatFailed) {
    struct Case {
        std::string file;
        bool opens;
        std::string errorContains;
    } cases[] = {
        {ImageLibrary::kDefaultFile, true, ""},
        {"libzimble-no-such-image.so.0", false, "libzimble-no-such-image.so.0"},
        {"libz.so.1", false, "no IMG_Init"},  // loads, but is not SDL_image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Filled beforehand, so that a successful open is seen to clear the string and not merely
        // leave it alone.
        std::string error = "stale";
        std::unique_ptr<ImageLibrary> img = ImageLibrary::open(c.file, error);
        // A wrong outcome ends the test here, since the lines below dereference img.
        ASSERT_EQ(img != nullptr, c.opens) << error;
        if (!c.opens) {
            EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        // The calls are SDL_image's own (the test links it too).
        EXPECT_EQ((const void*)img->init, (const void*)&IMG_Init);
        EXPECT_EQ((const void*)img->load, (const void*)&IMG_Load);
        EXPECT_EQ((const void*)img->savePNG, (const void*)&IMG_SavePNG);
    }
    EXPECT_NE(ImageLibrary::shared(), nullptr);
}

}  // namespace
