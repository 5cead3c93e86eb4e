// The file stream of the build's own system: POSIX natively, the Windows calls on a file handle
// (which the platform's TWinFile shares) in the Windows build.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "native/FileStreamChecks.h"
#include "native/TestUtil.h"

namespace eapack::test {
namespace {

TEST(FileStream, ReadsWritesSeeksAndMeasures) {
  TScratch dir;
  const std::string path = dir / "data.bin";
  {
    auto file = std::make_unique<TFileStream>(path, TFileMode::CreateNew);
    // The stream sits in a unique_ptr so that the close callback can destroy it, closing the file
    // before CheckFileStream reads it back.
    CheckFileStream(*file, path, [&] { file.reset(); });
  }

  {
    TFileStream file(path, TFileMode::OpenReadWrite);
    // Writing after a seek to the end grows the file from 3000 to 3003 bytes.
    file.Seek(0, TSeekOrigin::End);
    file.WriteBuffer("end", 3);
    EXPECT_EQ(file.GetSize(), 3003);
    file.SetPosition(3000);
    char back[3];
    file.ReadBuffer(back, 3);
    EXPECT_EQ(std::string(back, 3), "end");
  }
  {
    TFileStream file(path, TFileMode::OpenRead);
    EXPECT_EQ(file.GetSize(), 3003);
    EXPECT_EQ(file.FileName(), path);
  }
  // A temporary opened with Create and destroyed at once, which empties the existing file.
  TFileStream(path, TFileMode::Create); // an existing file starts again empty
  EXPECT_EQ(TFileStream(path, TFileMode::OpenRead).GetSize(), 0);
}

// The message names the file and goes on with the system's reason.
template <class E, class F> void ExpectFailure(F &&action, const std::string &start) {
  // The message must begin with `start` and carry more than two further characters, the system's
  // reason.
  try {
    action();
    ADD_FAILURE() << "no " << start;
  } catch (const E &e) {
    const std::string message = e.what();
    EXPECT_EQ(message.substr(0, start.size()), start);
    EXPECT_GT(message.size(), start.size() + 2) << message;
  }
}

TEST(FileStream, FailuresNameTheFile) {
  TScratch dir;
  const std::string path = dir / "data.bin";
  const std::string missing = dir / "missing.bin";
  const std::string inMissingFolder = dir / "none/data.bin";
  WriteFile(path, std::string("abc"));

  ExpectFailure<EFOpenError>([&] { TFileStream(missing, TFileMode::OpenRead); },
                             "Cannot open file \"" + missing + "\". ");
  ExpectFailure<EFOpenError>([&] { TFileStream(missing, TFileMode::OpenReadWrite); },
                             "Cannot open file \"" + missing + "\". ");
  ExpectFailure<EFCreateError>([&] { TFileStream(path, TFileMode::CreateNew); },
                               "Cannot create file \"" + path + "\". ");
  // Create does not make folders, so a path in a folder that does not exist fails.
  ExpectFailure<EFCreateError>([&] { TFileStream(inMissingFolder, TFileMode::Create); },
                               "Cannot create file \"" + inMissingFolder + "\". ");

  TFileStream file(path, TFileMode::OpenRead);
  // Writing through a stream opened for reading fails, and the file must keep its contents.
  ExpectFailure<EWriteError>([&] { file.Write("x", 1); }, "Cannot write file \"" + path + "\". ");
  // A seek before the start throws and leaves the position at 0.
  EXPECT_THROW(file.Seek(-1, TSeekOrigin::Beginning), EStreamError);
  EXPECT_EQ(file.GetPosition(), 0);
  EXPECT_EQ(ReadFile(path), "abc");
}

} // namespace
} // namespace eapack::test
