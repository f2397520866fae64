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
  slots.writable(Slot::Image3).writePixel(1, 1, packColor(9, 9, 9));
  EXPECT_EQ(slots.picture(Slot::Image1), markedPicture(packColor(1, 2, 3)));
  EXPECT_EQ(slots.picture(Slot::Image2), markedPicture(packColor(1, 2, 3)));
  EXPECT_EQ(slots.picture(Slot::Image3).readPixel(1, 1), packColor(9, 9, 9));
}

TEST(PictureSlots, CopyGivesAnEqualIndependentPicture) {
  PictureSlots slots(markedPicture(0));
  slots.assign(Slot::Image3, Picture::greyPalette(3, 1, {0, 0x808080u}));
  slots.copy(Slot::Image1, Slot::Image3);
  EXPECT_EQ(slots.picture(Slot::Image1), slots.picture(Slot::Image3));

  slots.writable(Slot::Image3).writePixel(2, 0, 0xFFFFFFu);
  EXPECT_EQ(slots.picture(Slot::Image1).readPixel(2, 0), 0u);
  EXPECT_EQ(slots.picture(Slot::Image3).readPixel(2, 0), 0x808080u);
  EXPECT_EQ(slots.picture(Slot::Image2), markedPicture(0));
}

// A copy shares the picture rather than copying its pixels; a write copies
// it first, so that whoever else holds it (another slot, the history)
// keeps the picture it held.
TEST(PictureSlots, CopiesShareUntilAWriteAndHoldersKeepTheirPicture) {
  PictureSlots slots(markedPicture(0));
  slots.copy(Slot::Image1, Slot::Image3);
  EXPECT_EQ(slots.shared(Slot::Image1), slots.shared(Slot::Image3));
  const std::shared_ptr<const Picture> held = slots.shared(Slot::Image3);
  slots.writable(Slot::Image3).writePixel(1, 0, 0x010203u);
  EXPECT_NE(slots.shared(Slot::Image3), held);
  EXPECT_EQ(*held, markedPicture(0));
  EXPECT_EQ(slots.picture(Slot::Image1), markedPicture(0));
  // Held by no one else, the slot's picture is written in place.
  const Picture* own = &slots.picture(Slot::Image3);
  slots.writable(Slot::Image3).writePixel(1, 1, 0x040506u);
  EXPECT_EQ(&slots.picture(Slot::Image3), own);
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
