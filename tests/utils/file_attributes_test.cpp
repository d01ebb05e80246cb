#include "utils/file_attributes.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

using enum TkxFileAttribute;

TEST(TkxFileAttributes, MapsEachAttributeToItsSystemBit) {
  EXPECT_EQ(AttributeWord({}), 0u);
  EXPECT_EQ(AttributeWord({atrArchive}), 32u);
  EXPECT_EQ(AttributeWord({atrArchive, atrTemporary}), 288u);
  EXPECT_EQ(AttributeWord({atrArchive, atrHidden, atrReadOnly, atrSystem, atrTemporary, atrOffline}),
            32u + 2 + 1 + 4 + 256 + 4096);
}

TEST(TkxFileAttributes, IsASetWithOneBitPerValueInOrder) {
  TkxFileAttributes set{atrHidden, atrHidden};
  EXPECT_EQ(set.bits(), 0b10);
  set.insert(atrOffline);
  EXPECT_TRUE(set.contains(atrOffline));
  EXPECT_FALSE(set.contains(atrArchive));
  set.erase(atrHidden);
  EXPECT_EQ(set, TkxFileAttributes{atrOffline});
  EXPECT_EQ(set.bits(), 0b100000);
  EXPECT_TRUE(TkxFileAttributes{}.empty());
}

}  // namespace
}  // namespace trevalle
