#pragma once
// What every stream over a file does, whichever class opens it: the core's TFileStream and, in the
// Windows build, the platform's TWinFile, which share their calls on the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Streams.h"
#include "native/TestUtil.h"

namespace eapack::test {

// Writes, seeks from each origin, reads (short at the end) and writes over bytes of `file`, a new
// empty file opened for reading and writing; then checks the bytes that `path` holds once the
// caller's `close` has closed it.
template <class Close> void CheckFileStream(TStream &file, const std::string &path, Close close) {
  Bytes bytes = RandomBytes(3000, 7);
  EXPECT_EQ(file.Write(bytes.data(), 3000), 3000);
  EXPECT_EQ(file.GetSize(), 3000);
  EXPECT_EQ(file.GetPosition(), 3000);
  EXPECT_EQ(file.Seek(-1000, TSeekOrigin::End), 2000);
  EXPECT_EQ(file.Seek(500, TSeekOrigin::Current), 2500);
  Bytes tail(1000);
  EXPECT_EQ(file.Read(tail.data(), 1000), 500); // short at the end of the file, not an error
  EXPECT_TRUE(std::equal(bytes.begin() + 2500, bytes.end(), tail.begin()));
  EXPECT_EQ(file.Read(tail.data(), 1), 0);
  EXPECT_EQ(file.Seek(10, TSeekOrigin::Beginning), 10);
  EXPECT_EQ(file.Write("xy", 2), 2); // over the bytes there, the size unchanged
  EXPECT_EQ(file.GetSize(), 3000);
  close();
  bytes[10] = 'x';
  bytes[11] = 'y';
  EXPECT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end()));
}

} // namespace eapack::test
