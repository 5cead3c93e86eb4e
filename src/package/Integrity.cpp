/*
 * Writes and checks the installer's integrity group. WriteIntegrity writes the fields in a fixed
 * order and ends with the field checksum, which covers everything already in the output buffer.
 * IntegritySize measures the group by writing it into a memory stream. ReadIntegrity reads the
 * fields back, and when it reaches the field checksum it checksums the package bytes before that
 * field so they can be compared. ChecksumStoredContents is then called at the end of the field
 * list. IntegrityProblem compares the loaded values in a fixed order and returns the first
 * mismatch as a sentence. EntryChecksum gives one entry's checksum.
 */
#include "package/Integrity.h"

#include "package/PvClasses.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

void WriteIntegrity(TTagStreamAdapter &adapter, const std::vector<std::uint8_t> &fieldData,
                    std::int64_t length, const std::vector<TChecksum> &entryChecksums,
                    const TChecksum &storedChecksum) {
  adapter.BeginGroup(kTagIntegrity);
  adapter.WriteInteger(kIntegrityLength, static_cast<std::int32_t>(length));
  adapter.WriteInteger(kIntegrityEntryCount, static_cast<std::int32_t>(entryChecksums.size()));
  std::vector<std::uint8_t> all;
  for (const TChecksum &sum : entryChecksums)
    all.insert(all.end(), sum.begin(), sum.end());
  TBufferStream entries(all.data(), all.size());
  adapter.WriteStream(kIntegrityEntryChecksums, entries, static_cast<std::int32_t>(all.size()));
  TBufferStream stored(storedChecksum.data(), storedChecksum.size());
  adapter.WriteStream(kIntegrityStoredChecksum, stored, static_cast<std::int32_t>(storedChecksum.size()));
  // Last, over everything before it, the group's own fields included: `fieldData` is the buffer
  // the package is written into, so it holds them by now.
  const TChecksum fields = Checksum(fieldData.data(), fieldData.size());
  TBufferStream fieldSum(fields.data(), fields.size());
  adapter.WriteStream(kIntegrityFieldChecksum, fieldSum, static_cast<std::int32_t>(fields.size()));
  adapter.EndGroup();
}

std::int64_t IntegritySize(std::size_t entries) {
  TMemoryStream out;
  TTagStreamAdapter adapter(out);
  // Uses empty field data and zero checksums. Only the number of entries, and so the size of the
  // checksum block, varies with the input.
  WriteIntegrity(adapter, {}, 0, std::vector<TChecksum>(entries), TChecksum{});
  return out.GetSize();
}

namespace {

// A block of whole checksums; false (nothing stored) when its length runs past the data or is no
// multiple of a checksum's size.
bool ReadChecksums(TTagStreamAdapter &adapter, std::vector<TChecksum> &target) {
  const std::int64_t length = adapter.ReadLength();
  if (length < 0)
    return false;
  const auto size = static_cast<std::int64_t>(sizeof(TChecksum));
  if (length % size != 0) {
    // A length that is no multiple of 16 has its value skipped, so the next field is read from its
    // tag.
    adapter.Stream().Seek(length, TSeekOrigin::Current);
    return false;
  }
  std::vector<TChecksum> sums(static_cast<std::size_t>(length / size));
  for (TChecksum &sum : sums)
    adapter.Stream().ReadBuffer(sum.data(), size);
  target = std::move(sums);
  return true;
}

} // namespace

void ReadIntegrity(TTagStreamAdapter &adapter, TPvIntegrity &integrity, std::int64_t packageStart) {
  TStream &stream = adapter.Stream();
  // fieldStart marks the start of each field, before its tag. When the field checksum is reached,
  // it therefore ends the span that the writer's checksum covered.
  for (std::int64_t fieldStart = stream.GetPosition(); adapter.ReadField();
       fieldStart = stream.GetPosition()) {
    switch (adapter.Tag()) {
    case kIntegrityLength:
      integrity.Length = adapter.ReadInteger();
      break;
    case kIntegrityFieldChecksum: {
      // The adapter is at the block's length here. The stream goes back to the package start, is
      // checksummed up to the field, and is then returned here so ReadChecksums reads the value.
      const std::int64_t value = stream.GetPosition();
      stream.Seek(packageStart, TSeekOrigin::Beginning);
      integrity.ActualFieldChecksum = ChecksumOf(stream, fieldStart - packageStart);
      stream.Seek(value, TSeekOrigin::Beginning);
      std::vector<TChecksum> sums;
      // Stored only when the block holds exactly one checksum.
      if (ReadChecksums(adapter, sums) && sums.size() == 1) {
        integrity.FieldChecksum = sums[0];
        integrity.HasFieldChecksum = true;
      }
      break;
    }
    case kIntegrityEntryCount:
      integrity.EntryCount = adapter.ReadInteger();
      break;
    case kIntegrityEntryChecksums:
      ReadChecksums(adapter, integrity.EntryChecksums);
      break;
    case kIntegrityStoredChecksum: {
      std::vector<TChecksum> sums;
      if (ReadChecksums(adapter, sums) && sums.size() == 1) {
        integrity.StoredChecksum = sums[0];
        integrity.HasStoredChecksum = true;
      }
      break;
    }
    default:
      adapter.SkipValue();
    }
  }
}

void ChecksumStoredContents(TStream &stream, TPvIntegrity &integrity) {
  if (!integrity.HasStoredChecksum)
    return;
  // With Length 1000 and the position at 600, 400 bytes are checksummed. A Length that lies before
  // the position gives 0 bytes.
  const std::int64_t count = integrity.Length - stream.GetPosition();
  integrity.ActualStoredChecksum = ChecksumOf(stream, count > 0 ? count : 0);
}

std::string IntegrityProblem(const TPvInstall &install, std::int64_t fileSize) {
  // Checked with or without integrity data: a package cut short before its integrity group would
  // otherwise pass for one built without it.
  if (install.Incomplete)
    return "it ends before its fields do";
  if (install.NoPackage)
    return "it holds no package";
  if (!install.Integrity)
    return {};
  const TPvIntegrity &integrity = *install.Integrity;
  // Length and EntryCount start at -1 and are set only by their fields, so a missing field shows
  // up here.
  if (integrity.Length < 0 || !integrity.HasFieldChecksum || integrity.EntryCount < 0)
    return "its integrity data are incomplete";
  if (integrity.Length != fileSize)
    return "it is " + std::to_string(fileSize) + " bytes long instead of " + std::to_string(integrity.Length);
  if (integrity.ActualFieldChecksum != integrity.FieldChecksum)
    return "the checksum of its fields does not match";
  const std::size_t entries = install.Files.size() + install.Execs.size();
  // Both the stated count and the number of checksums read must equal the number of file entries
  // plus program entries.
  if (static_cast<std::size_t>(integrity.EntryCount) != entries || integrity.EntryChecksums.size() != entries)
    return "its integrity data name " + std::to_string(integrity.EntryCount) + " entries instead of " +
           std::to_string(entries);
  // Every stored byte, before anything is deciphered: a flipped bit is damage, not a file that
  // cannot be written.
  if (integrity.HasStoredChecksum && integrity.ActualStoredChecksum != integrity.StoredChecksum)
    return "the checksum of its stored contents does not match";
  auto outside = [fileSize](std::int32_t offset, std::int32_t size) {
    // An empty entry never counts as outside. With offset 990, size 20 and fileSize 1000, the end
    // at 1010 is outside the file. The sum is computed in 64 bits, so it cannot overflow.
    return size != 0 && (offset < 0 || size < 0 || static_cast<std::int64_t>(offset) + size > fileSize);
  };
  for (const auto &file : install.Files)
    if (outside(file->DataOffset, file->DataSize))
      return "the contents of " + file->Target + " lie outside the file";
  for (const auto &exec : install.Execs)
    if (!exec->UseExisting && outside(exec->DataOffset, exec->DataSize))
      return "the contents of " + exec->Target + " lie outside the file";
  return {};
}

const TChecksum *EntryChecksum(const TPvInstall &install, std::size_t index) {
  // Returns null when the installer has no integrity data or the index is past the checksums that
  // were read.
  if (!install.Integrity || index >= install.Integrity->EntryChecksums.size())
    return nullptr;
  return &install.Integrity->EntryChecksums[index];
}

} // namespace eapack
