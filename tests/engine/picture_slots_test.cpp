#include "picture_slots.h"

#include <gtest/gtest.h>

namespace unveil {
namespace {

Picture markedPicture(PackedColor mark) {
  Picture picture = Picture::directColour(2, 2);
  picture.writePixel(0, 0, mark);
  return picture;
}

TEST(PictureSlots, StartWithThreeEqualIndependentCopies) {
  PictureSlots slots(markedPicture(packColor(1, 2, 3)));
  slots.picture(Slot::Image3).writePixel(1, 1, packColor(9, 9, 9));
  EXPECT_EQ(slots.picture(Slot::Image1), markedPicture(packColor(1, 2, 3)));
  EXPECT_EQ(slots.picture(Slot::Image2), markedPicture(packColor(1, 2, 3)));
  EXPECT_EQ(slots.picture(Slot::Image3).readPixel(1, 1), packColor(9, 9, 9));
}

TEST(PictureSlots, CopyGivesAnEqualIndependentPicture) {
  PictureSlots slots(markedPicture(0));
  slots.assign(Slot::Image3, Picture::greyPalette(3, 1, {0, 0x808080u}));
  slots.copy(Slot::Image1, Slot::Image3);
  EXPECT_EQ(slots.picture(Slot::Image1), slots.picture(Slot::Image3));

  slots.picture(Slot::Image3).writePixel(2, 0, 0xFFFFFFu);
  EXPECT_EQ(slots.picture(Slot::Image1).readPixel(2, 0), 0u);
  EXPECT_EQ(slots.picture(Slot::Image3).readPixel(2, 0), 0x808080u);
  EXPECT_EQ(slots.picture(Slot::Image2), markedPicture(0));
}

TEST(PictureSlots, AnnounceEveryChangeOfImage1AndNothingElse) {
  PictureSlots slots(markedPicture(0));
  int announcements = 0;
  slots.setDisplayListener([&] { ++announcements; });

  slots.copy(Slot::Image3, Slot::Image2);
  slots.assign(Slot::Image2, markedPicture(5));
  EXPECT_EQ(announcements, 0);

  slots.copy(Slot::Image1, Slot::Image2);
  EXPECT_EQ(announcements, 1);
  slots.assign(Slot::Image1, markedPicture(7));
  EXPECT_EQ(announcements, 2);
  EXPECT_EQ(slots.picture(Slot::Image1).readPixel(0, 0), 7u);
}

}  // namespace
}  // namespace unveil
