// The 133-byte data frame, including the erased-flash fill of a short last block.
#include "upgrade/data_frame.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

// Bytes differ from their neighbours and from 0xFF at the indices used: index 128 gives 128 * 7 +
// 3 = 899, which wraps to 131.
Bytes ramp(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// Adds the 128 payload bytes at indices 3..130 in 32 bits and keeps the low 16 bits, the same span
// the frame's last two bytes cover.
uint16_t sumOf(const Bytes& frame) {
  uint32_t sum = 0;
  for (size_t i = 3; i < 131; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum);
}

TEST(DataFrame, CarriesNumberComplementBlockAndItsSumHighByteFirst) {
  const Bytes image = ramp(384);
  // The second argument picks the image block (1 means bytes 128..255) and the third is the frame
  // number; its complement 0xFE ^ 0xFF = 0x01 follows it.
  const Bytes frame = buildDataFrame(image, 1, 0xFE);
  ASSERT_EQ(frame.size(), 133u);
  EXPECT_EQ(frame[0], 0x01);
  EXPECT_EQ(frame[1], 0xFE);
  EXPECT_EQ(frame[2], 0x01);
  EXPECT_EQ(Bytes(frame.begin() + 3, frame.begin() + 131), Bytes(image.begin() + 128, image.begin() + 256));
  const uint16_t sum = sumOf(frame);
  EXPECT_EQ(frame[131], sum >> 8);
  EXPECT_EQ(frame[132], sum & 0xFF);
}

TEST(DataFrame, ShortLastBlockIsFilledWithErasedBytes) {
  const Bytes image = ramp(130);
  // A 130-byte image leaves block 1 with only bytes 128 and 129, so 126 payload bytes must be
  // filled.
  const Bytes frame = buildDataFrame(image, 1, 2);
  EXPECT_EQ(frame[3], image[128]);
  EXPECT_EQ(frame[4], image[129]);
  for (size_t i = 5; i < 131; ++i) ASSERT_EQ(frame[i], 0xFF) << i;
  // 2 image bytes plus 126 bytes of 0xFF.
  EXPECT_EQ(sumOf(frame), static_cast<uint16_t>(image[128] + image[129] + 126 * 0xFF));
  EXPECT_EQ(frame[131], sumOf(frame) >> 8);
  EXPECT_EQ(frame[132], sumOf(frame) & 0xFF);
}

TEST(DataFrame, SumOfAnAllFfBlockKeepsSixteenBits) {
  const Bytes frame = buildDataFrame(Bytes(128, 0xFF), 0, 0);
  // Frame number 0 puts its complement 0xFF in byte 2.
  EXPECT_EQ(frame[2], 0xFF);
  EXPECT_EQ(frame[131], 0x7F);  // 128 x 255 = 0x7F80
  EXPECT_EQ(frame[132], 0x80);
}

TEST(DataBlockCount, RoundsUpToWholeBlocks) {
  // Pairs of image size and expected blocks, rounding up by 128: 129 bytes need 2 blocks, 262144 /
  // 128 = 2048, and an empty image needs none.
  const std::pair<size_t, size_t> cases[] = {{0, 0}, {1, 1}, {127, 1}, {128, 1}, {129, 2}, {1024, 8}, {262144, 2048}};
  for (const auto& [size, blocks] : cases) EXPECT_EQ(dataBlockCount(size), blocks) << size;
}

}  // namespace
}  // namespace veltrin
