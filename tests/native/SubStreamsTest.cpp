/*
 * Tests TSubStream, a window over the inclusive byte range First..Last of a base stream, and the
 * helpers that copy a stub, append a payload after it and store the payload's start at offset 136.
 * The window's positions count from First and its size is Last - First + 1. Its reads, writes and
 * seeks move the base stream's position too.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "core/Exceptions.h"
#include "package/SubStreams.h"

namespace eapack {
namespace {
using test::Bytes;

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(i);
  return b;
}

TEST(SubStream, ReadsOnlyInsideTheWindow) {
  TMemoryStream base(Counting(100));
  // First 10 and Last 19 are both inclusive, giving ten bytes whose values are 10 to 19.
  TSubStream window(base, false, 10, 19);
  EXPECT_EQ(window.GetSize(), 10);
  EXPECT_EQ(window.GetPosition(), 0);
  std::uint8_t buf[32] = {};
  EXPECT_EQ(window.Read(buf, 4), 4);
  EXPECT_EQ(buf[0], 10);
  EXPECT_EQ(window.Read(buf, 32), 6);
  EXPECT_EQ(buf[5], 19);
  EXPECT_EQ(window.Read(buf, 1), 0); // one byte after Last
  EXPECT_EQ(base.GetPosition(), 20);
}

TEST(SubStream, SetRangeMovesThePositionIntoTheWindow) {
  TMemoryStream base(Counting(100));
  base.SetPosition(50);
  // Constructing a window clamps the base position into First..Last: 50 becomes 19, 2 becomes 10,
  // and 15 stays, reading as window position 5.
  TSubStream after(base, false, 10, 19);
  EXPECT_EQ(base.GetPosition(), 19); // Last, not Last + 1
  base.SetPosition(2);
  TSubStream before(base, false, 10, 19);
  EXPECT_EQ(base.GetPosition(), 10);
  base.SetPosition(15);
  TSubStream inside(base, false, 10, 19);
  EXPECT_EQ(inside.GetPosition(), 5);
}

TEST(SubStream, SizeIsTheWindowEvenWhenTheStreamIsShorter) {
  TMemoryStream base(Counting(30));
  TSubStream window(base, false, 20, 59);
  // The base holds only 30 bytes, yet the window reports 40; a read gets just bytes 20 to 29.
  EXPECT_EQ(window.GetSize(), 40);
  std::uint8_t buf[64];
  EXPECT_EQ(window.Read(buf, 64), 10);
}

TEST(SubStream, SeeksRelativeToFirstAndRefusesPositionsBeforeIt) {
  TMemoryStream base(Counting(100));
  TSubStream window(base, false, 10, 19);
  EXPECT_EQ(window.Seek(3, TSeekOrigin::Beginning), 3);
  EXPECT_EQ(base.GetPosition(), 13);
  EXPECT_EQ(window.Seek(2, TSeekOrigin::Current), 5);
  // From End, offsets count from the size 10, so -1 gives 9.
  EXPECT_EQ(window.Seek(-1, TSeekOrigin::End), 9);
  EXPECT_THROW(window.Seek(-1, TSeekOrigin::Beginning), EStreamError);
  // From position 9, -20 would give -11, before First.
  EXPECT_THROW(window.Seek(-20, TSeekOrigin::Current), EStreamError);
  EXPECT_EQ(window.GetPosition(), 9); // a refused seek leaves the position
  try {
    window.Seek(-1, TSeekOrigin::Beginning);
  } catch (const EStreamError &e) {
    EXPECT_STREQ(e.what(), "Seek out of range");
  }
  // Past Last is allowed; reads then return nothing.
  EXPECT_EQ(window.Seek(30, TSeekOrigin::Beginning), 30);
  std::uint8_t b;
  EXPECT_EQ(window.Read(&b, 1), 0);
}

TEST(SubStream, WritesAreLimitedLikeReads) {
  TMemoryStream base(Bytes(20, 0));
  TSubStream window(base, false, 4, 7);
  const Bytes ones(10, 1);
  // Window 4..7 holds four bytes, so only four of the ten are written, at base offsets 4 to 7.
  EXPECT_EQ(window.Write(ones.data(), 10), 4);
  EXPECT_EQ(base.Data(), (Bytes{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SubStream, OwnedStreamIsFreedWithTheWindow) {
  auto *base = new TMemoryStream(Counting(10));
  { TSubStream window(*base, true, 0, 9); } // ASan reports a leak otherwise
  SUCCEED();
}

TEST(AppendedData, AppendsAtTheStubEndAndRecordsTheStartAt136) {
  Bytes stub = Counting(300);
  stub[136] = 44; // whatever the stub held there is replaced
  TMemoryStream source(stub);
  const Bytes payload = test::RandomBytes(77, 3);
  TMemoryStream data(payload);
  TMemoryStream out;
  // The first 300 bytes of the source are copied, the payload follows them, and 300 is stored in
  // four bytes at 136, making 300 + 77 = 377 bytes.
  WriteWithAppendedData(source, 300, data, out);
  ASSERT_EQ(out.Data().size(), 377u);
  EXPECT_EQ(ReadStartOffset(out), 300);
  EXPECT_EQ(SeekAppendedData(out), 300);
  Bytes back(77);
  out.ReadBuffer(back.data(), 77);
  EXPECT_EQ(back, payload);
  // Only bytes 136 to 139 may differ from the stub.
  EXPECT_TRUE(std::equal(out.Data().begin(), out.Data().begin() + 136, stub.begin()));
  EXPECT_TRUE(std::equal(out.Data().begin() + 140, out.Data().begin() + 300, stub.begin() + 140));

  // A second appending onto a file that already carries data replaces the data.
  TMemoryStream again;
  TMemoryStream other(Bytes{1, 2, 3});
  // Copying only up to the recorded start, 300, drops the old 77-byte payload, giving 300 + 3 =
  // 303 bytes.
  WriteWithAppendedData(out, ReadStartOffset(out), other, again);
  EXPECT_EQ(again.Data().size(), 303u);
  EXPECT_EQ(ReadStartOffset(again), 300);
}

TEST(AppendedData, RefusesFilesTooShortOrWithABadOffset) {
  TMemoryStream tiny(Counting(100));
  // A 100-byte file ends before offset 136, so no start offset can be read.
  EXPECT_THROW(ReadStartOffset(tiny), EReadError);
  Bytes bad = Counting(200);
  // Four 0xFF bytes make the stored offset negative, and a negative offset is refused.
  bad[136] = 0xFF, bad[137] = 0xFF, bad[138] = 0xFF, bad[139] = 0xFF;
  TMemoryStream negative(bad);
  EXPECT_THROW(SeekAppendedData(negative), EReadError);
  TMemoryStream data;
  TMemoryStream out;
  EXPECT_THROW(WriteWithAppendedData(negative, 500, data, out), EReadError);
}

} // namespace
} // namespace eapack
