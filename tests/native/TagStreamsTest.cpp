/*
 * Tests TTagStreamAdapter, which writes and reads lists of tagged fields. Each field is a
 * little-endian 32-bit tag, a one-byte type code, and a value whose size follows from the type. A
 * group field, type 0, opens a nested list, and a field with tag FFFFFFFF ends the current list.
 * Readers loop on ReadField, then read the value or SkipValue it. A bad length sets Corrupt and
 * ends every list; a stream that is cut off ends them without that mark.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "package/TagStreams.h"

namespace eapack {
namespace {
using test::Bytes;
using test::Hex;

TEST(TagStreams, WritesTheWorkedBytes) {
  struct Case {
    const char *name;
    void (*write)(TTagStreamAdapter &);
    const char *hex;
  } cases[] = {
      {"integer", [](TTagStreamAdapter &a) { a.WriteInteger(3, 1); }, "03000000 04 01000000"},
      {"string", [](TTagStreamAdapter &a) { a.WriteString(2, "abc"); }, "02000000 07 03000000 616263"},
      {"empty string", [](TTagStreamAdapter &a) { a.WriteString(10, ""); }, "0A000000 07 00000000"},
      {"group", [](TTagStreamAdapter &a) { a.BeginGroup(20); }, "14000000 00"},
      {"end marker", [](TTagStreamAdapter &a) { a.EndGroup(); }, "FFFFFFFF 00"},
      {"bool", [](TTagStreamAdapter &a) { a.WriteBool(9, 1); }, "09000000 01 01"},
      {"magic", [](TTagStreamAdapter &a) { a.WriteMagic(MagicOf("QXPK")); }, "5158504B"},
  };
  // Each case writes into a fresh stream, so the compared bytes are that one field alone: four tag
  // bytes, the type code, then the value.
  for (const auto &c : cases) {
    TMemoryStream stream;
    TTagStreamAdapter adapter(stream);
    c.write(adapter);
    EXPECT_EQ(stream.Data(), Hex(c.hex)) << c.name;
  }
}

TEST(TagStreams, WriteStreamCopiesCountBytesAndZeroWritesOnlyTheLength) {
  const Bytes payload = test::RandomBytes(10000, 1);
  TMemoryStream source(payload);
  source.SetPosition(7);
  TMemoryStream out;
  TTagStreamAdapter adapter(out);
  // This writes tag 5, type 08 and the count 9000, then copies 9000 bytes from the source's
  // current position 7. The output is 9 + 9000 bytes and the source is left at 9007.
  adapter.WriteStream(5, source, 9000);
  ASSERT_EQ(out.Data().size(), 9u + 9000u);
  EXPECT_TRUE(std::equal(out.Data().begin() + 9, out.Data().end(), payload.begin() + 7));
  EXPECT_EQ(source.GetPosition(), 9007);

  TMemoryStream empty;
  TTagStreamAdapter emptyAdapter(empty);
  emptyAdapter.WriteStream(5, source, 0);
  EXPECT_EQ(empty.Data(), Hex("05000000 08 00000000"));
}

TEST(TagStreams, ReadsBackWhatWasWritten) {
  TMemoryStream stream;
  TTagStreamAdapter w(stream);
  w.WriteMagic(0x12345678);
  w.WriteInteger(1, -5);
  w.WriteString(2, std::string("a\0b", 3));
  w.WriteString(3, "");
  w.BeginGroup(4);
  w.WriteBool(1, 1);
  w.EndGroup();
  // The first end marker closes group 4; the second ends the top-level list.
  w.EndGroup();

  stream.SetPosition(0);
  TTagStreamAdapter r(stream);
  ASSERT_TRUE(r.CheckMagic(0x12345678));
  ASSERT_TRUE(r.ReadField());
  EXPECT_EQ(r.Tag(), 1);
  EXPECT_EQ(r.ReadInteger(), -5);
  ASSERT_TRUE(r.ReadField());
  EXPECT_EQ(r.ReadString(), std::string("a\0b", 3));
  ASSERT_TRUE(r.ReadField());
  EXPECT_EQ(r.ReadString(), "");
  ASSERT_TRUE(r.ReadField());
  EXPECT_EQ(r.Tag(), 4);
  EXPECT_EQ(r.TypeCode(), kTypeGroup);
  ASSERT_TRUE(r.ReadField());
  EXPECT_EQ(r.ReadBool(), 1);
  EXPECT_FALSE(r.ReadField()); // group's end
  EXPECT_FALSE(r.ReadField()); // list's end
  EXPECT_FALSE(r.Corrupt());
}

TEST(TagStreams, CheckMagicNeedsFourMatchingBytes) {
  // Input that is empty, one byte, three bytes, or four bytes whose last byte differs fails the
  // check.
  for (const char *hex : {"", "51", "515850", "51585061"}) {
    TMemoryStream s(Hex(hex));
    TTagStreamAdapter a(s);
    EXPECT_FALSE(a.CheckMagic(MagicOf("QXPK"))) << hex;
  }
}

// Walks a list the way every reader does, collecting the tags of the fields it reads.
std::vector<std::int32_t> WalkTags(const Bytes &bytes, bool *corrupt = nullptr) {
  TMemoryStream s(bytes);
  TTagStreamAdapter a(s);
  std::vector<std::int32_t> tags;
  // ReadField returns false at an end marker, at stream end, or once the data is corrupt.
  while (a.ReadField()) {
    tags.push_back(a.Tag());
    a.SkipValue();
  }
  if (corrupt)
    *corrupt = a.Corrupt();
  return tags;
}

TEST(TagStreams, SkipsEveryTypeByItsSize) {
  // Types 1 and 2 hold one byte, 3 holds two, 4 and 5 hold four, and 6 holds eight; types 7 and 8
  // carry a four-byte length first. Group 9 holds an integer and an empty group 10, and SkipValue
  // passes all of it, so tag 11 comes next.
  const Bytes bytes = Hex("01000000 01 AA"
                          "02000000 02 AA"
                          "03000000 03 AABB"
                          "04000000 04 AABBCCDD"
                          "05000000 05 AABBCCDD"
                          "06000000 06 1122334455667788"
                          "07000000 07 02000000 AABB"
                          "08000000 08 01000000 AA"
                          "09000000 00 01000000 04 00000000 0A000000 00 FFFFFFFF 00 FFFFFFFF 00"
                          "0B000000 09" // unknown type: no value
                          "0C000000 04 01000000");
  EXPECT_EQ(WalkTags(bytes), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
}

TEST(TagStreams, ListEndsAtEndMarkerOfAnyTypeOrAtStreamEnd) {
  // This end marker has type 07, yet it still ends the list; the string that follows is never
  // read.
  EXPECT_EQ(WalkTags(Hex("01000000 04 01000000 FFFFFFFF 07 02000000 04 01000000")),
            std::vector<std::int32_t>{1});
  EXPECT_EQ(WalkTags(Hex("01000000 04 01000000")), std::vector<std::int32_t>{1});
  // Three trailing bytes are too few for a tag, so the list ends after field 1.
  EXPECT_EQ(WalkTags(Hex("01000000 04 01000000 020000")), std::vector<std::int32_t>{1});
}

TEST(TagStreams, ValueCutOffByStreamEndYieldsWhatArrivedThenEnds) {
  TMemoryStream s(Hex("01000000 04 0102"));
  TTagStreamAdapter a(s);
  ASSERT_TRUE(a.ReadField());
  // Only two of the four value bytes arrived, and 01 02 gives 0x0201.
  EXPECT_EQ(a.ReadInteger(), 0x0201);
  EXPECT_FALSE(a.ReadField());
}

TEST(TagStreams, BadLengthsMarkTheDataCorruptAndEndEveryList) {
  struct Case {
    const char *name;
    const char *hex;
  } cases[] = {
      {"negative string", "01000000 07 FFFFFFFF 02000000 04 01000000"},
      {"string past the end", "01000000 07 10000000 4142 02000000 04 01000000"},
      {"huge block", "01000000 08 FFFFFF7F 02000000 04 01000000"},
  };
  for (const auto &c : cases) {
    TMemoryStream s(Hex(c.hex));
    TTagStreamAdapter a(s);
    ASSERT_TRUE(a.ReadField()) << c.name;
    // Each bad length yields an empty string, and the field after it, tag 2, is never reached.
    EXPECT_EQ(a.ReadString(), "") << c.name;
    EXPECT_TRUE(a.Corrupt()) << c.name;
    EXPECT_FALSE(a.ReadField()) << c.name;
  }
  bool corrupt = false;
  // Group 5's string claims 0x7FFFFFFF bytes. Skipping the group meets that string, marks the data
  // corrupt and stops, so tag 6 after the group is lost.
  EXPECT_EQ(WalkTags(Hex("05000000 00 01000000 07 FFFFFF7F FFFFFFFF 00 06000000 04 00000000"), &corrupt),
            std::vector<std::int32_t>{5});
  EXPECT_TRUE(corrupt);
}

TEST(TagStreams, SkippingDeeplyNestedGroupsDoesNotRecurse) {
  // A million nested groups of tag 0x63 (99), with each opening and closing header five bytes
  // long; a skip that recursed per level would need a million frames.
  constexpr int kDepth = 1000000;
  Bytes bytes;
  bytes.reserve(kDepth * 10 + 20);
  const Bytes open = Hex("63000000 00");
  const Bytes close = Hex("FFFFFFFF 00");
  for (int i = 0; i < kDepth; ++i)
    bytes.insert(bytes.end(), open.begin(), open.end());
  for (int i = 0; i < kDepth; ++i)
    bytes.insert(bytes.end(), close.begin(), close.end());
  const Bytes tail = Hex("07000000 04 01000000");
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  EXPECT_EQ(WalkTags(bytes), (std::vector<std::int32_t>{99, 7}));

  // Never closed: the skip ends with the stream.
  bytes.resize(static_cast<std::size_t>(kDepth) * 5);
  EXPECT_EQ(WalkTags(bytes), std::vector<std::int32_t>{99});
}

} // namespace
} // namespace eapack
