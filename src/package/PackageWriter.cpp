/*
 * Builds an installer file: the stub with its start offset patched in, then a tagged field list
 * for the product and every file and program, then the enciphered contents of each stored entry.
 * WriteInstaller measures every source once (ContentSizes) and passes those sizes to every later
 * step, so TotalSize, FieldList, ContentChecksums and the content writing agree on the order
 * (files, then programs) and on each offset. The field list is built three times from the same
 * sizes: at offset 0 to learn its length, with the real offsets and checksums, and after the
 * contents are written, with the stored checksum, overwriting the second in place.
 */
#include "package/PackageWriter.h"

#include <memory>

#include "core/AnsiText.h"
#include "package/EncDec.h"
#include "package/PvClasses.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

namespace {

// Splits a 64-bit FILETIME into two signed 32-bit halves for WriteInteger, going through uint32 so
// no bits are lost: 0x01D9000080000001 gives Low 0x80000001 (-2147483647) and High 0x01D90000.
std::int32_t Low(std::uint64_t time) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(time)); }
std::int32_t High(std::uint64_t time) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(time >> 32));
}

// A program with UseExisting stores nothing: size 0, offset 0, the checksum of zero bytes, and no
// bytes in the contents section.
bool HasContents(const TPackageExec &exec) { return !exec.UseExisting; }

// Passes what is written on to the target and to a checksum.
class TChecksummingStream : public TStream {
public:
  explicit TChecksummingStream(TStream &target) : Target_(target) {}
  // Write-only. Only the bytes the target reports as written enter the sum, so the digest never
  // covers bytes that are not in the file.
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  std::int64_t Write(const void *buffer, std::int64_t count) override {
    const std::int64_t written = Target_.Write(buffer, count);
    Sum_.Write(buffer, written);
    return written;
  }
  // Seeks reach the target, but the sum follows write order only, so the digest matches the file
  // while writes stay sequential, as in WriteInstaller's contents section.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return Target_.Seek(offset, origin); }
  std::int64_t GetSize() override { return Target_.GetSize(); }
  TChecksum Digest() const { return Sum_.Digest(); }

private:
  TStream &Target_;
  TChecksumStream Sum_;
};

// A file is opened only for its size; offsets and the total are computed from this size, and
// WriteContents checks it again.
std::int64_t SourceSize(const TPackageSource &source) {
  if (source.Path.empty())
    return static_cast<std::int64_t>(source.Bytes.size());
  TFileStream file(source.Path, TFileMode::OpenRead);
  return file.GetSize();
}

// A file source is reopened and its size compared with the measured one, because the offsets and
// the total were already fixed from that size.
void WriteContents(const TPackageSource &source, std::int64_t size, TStream &target, const TCipherKey &key) {
  std::unique_ptr<TStream> stream;
  if (source.Path.empty()) {
    stream = std::make_unique<TBufferStream>(source.Bytes.data(), source.Bytes.size());
  } else {
    stream = std::make_unique<TFileStream>(source.Path, TFileMode::OpenRead);
    if (stream->GetSize() != size)
      throw EPackageWriteError("The file \"" + source.Path + "\" changed while the installer was written");
  }
  EncipherContents(*stream, size, target, key);
}

} // namespace

// One size per entry, files first and then programs; a program that uses an existing file counts
// 0, so indexes stay aligned with Files followed by Execs.
std::vector<std::int64_t> TPackageWriter::ContentSizes() const {
  std::vector<std::int64_t> sizes;
  for (const TPackageFile &file : Files)
    sizes.push_back(SourceSize(file.Contents));
  for (const TPackageExec &exec : Execs)
    sizes.push_back(HasContents(exec) ? SourceSize(exec.Contents) : 0);
  return sizes;
}

// Reads every source again and checksums the plain contents, in the same entry order as sizes, one
// checksum per entry.
std::vector<TChecksum> TPackageWriter::ContentChecksums(const std::vector<std::int64_t> &sizes) const {
  std::vector<TChecksum> sums;
  auto add = [&](const TPackageSource &source, std::int64_t size) {
    std::unique_ptr<TStream> stream;
    if (source.Path.empty())
      stream = std::make_unique<TBufferStream>(source.Bytes.data(), source.Bytes.size());
    else
      stream = std::make_unique<TFileStream>(source.Path, TFileMode::OpenRead);
    sums.push_back(ChecksumOf(*stream, size));
  };
  std::size_t entry = 0;
  for (const TPackageFile &file : Files)
    add(file.Contents, sizes[entry++]);
  for (const TPackageExec &exec : Execs) {
    if (HasContents(exec))
      add(exec.Contents, sizes[entry]);
    else
      sums.push_back(Checksum(nullptr, 0));
    ++entry;
  }
  return sums;
}

// The three documents force UTF-8 only when they are not rich text; the reader also leaves
// rich-text documents unconverted (ForEachString in PvClasses.cpp).
bool TPackageWriter::NeedsUtf8() const {
  bool needs = ProductNeedsUtf8(*this);
  for (const std::string *document : {&LicenseText, &InfoText, &NewsText})
    needs = needs || (!IsAscii(*document) && !IsRichText(*document));
  for (const TPackageFile &file : Files)
    needs = needs || !IsAscii(file.Target) || !IsAscii(file.Shortcut);
  for (const TPackageExec &exec : Execs)
    needs = needs || !IsAscii(exec.Target) || !IsAscii(exec.Caption) || !IsAscii(exec.Parameters);
  return needs;
}

// The list's length must not depend on contentsStart or on the checksums, because TotalSize
// measures it at offset 0 and WriteInstaller later overwrites it in place.
std::vector<std::uint8_t> TPackageWriter::FieldList(std::int64_t contentsStart,
                                                    const std::vector<std::int64_t> &sizes,
                                                    const std::vector<TChecksum> *checksums,
                                                    const TChecksum &storedChecksum) const {
  TMemoryStream out;
  TTagStreamAdapter tags(out);
  tags.WriteMagic(kPackageMagic);
  WriteCodePage(tags, NeedsUtf8());
  WriteProductFields(tags, *this);
  tags.WriteString(kTagLicenseText, ScrambleText(LicenseText));
  tags.WriteString(kTagInfoText, ScrambleText(InfoText));
  tags.WriteString(kTagNewsText, ScrambleText(NewsText));
  tags.WriteString(kTagSettingsOverride, ScrambleText(SettingsOverride));
  if (Theme != 0)
    tags.WriteInteger(kTagTheme, Theme);
  const TCipherKey masked = MaskKey(FileKey);
  TBufferStream key(masked.data(), masked.size());
  tags.WriteStream(kTagFileKey, key, static_cast<std::int32_t>(masked.size()));
  if (!Banner.empty()) {
    // The size check comes before the int32 cast of the stream length, which would wrap at 2 GiB
    // or more.
    if (Banner.size() >= static_cast<std::uint64_t>(kMaxInstallerSize))
      throw EPackageWriteError("The banner is too large");
    TBufferStream banner(Banner.data(), Banner.size());
    tags.WriteStream(kTagBanner, banner, static_cast<std::int32_t>(Banner.size()));
  }
  if (!UninstallerPatch.empty()) {
    if (UninstallerPatch.size() >= static_cast<std::uint64_t>(kMaxInstallerSize))
      throw EPackageWriteError("The uninstaller is too large");
    TBufferStream patch(UninstallerPatch.data(), UninstallerPatch.size());
    tags.WriteStream(kTagUninstallerPatch, patch, static_cast<std::int32_t>(UninstallerPatch.size()));
  }

  // Offsets are absolute and must stay below 2 GiB; the caller checks the total first, so the
  // casts below cannot overflow.
  std::int64_t offset = contentsStart;
  std::size_t entry = 0;
  // A stored entry gets its enciphered size and the current offset, then the offset moves past it.
  // An unstored one gets 0 and 0 and leaves the offset as it is. E.g. contentsStart 1000, files
  // enciphering to 64 and 32 bytes, and one UseExisting program: offsets 1000, 1064 and 0, and the
  // offset ends at 1096.
  auto place = [&](bool stored, std::int32_t &dataSize, std::int32_t &dataOffset) {
    const std::int64_t size = stored ? EncipheredSize(sizes[entry]) : 0;
    ++entry;
    dataSize = static_cast<std::int32_t>(size);
    dataOffset = stored ? static_cast<std::int32_t>(offset) : 0;
    offset += size;
  };
  for (const TPackageFile &file : Files) {
    std::int32_t dataSize = 0;
    std::int32_t dataOffset = 0;
    place(true, dataSize, dataOffset);
    tags.BeginGroup(kTagFile);
    tags.WriteString(kFileTarget, ScrambleText(file.Target));
    tags.WriteInteger(kFileCreatedLow, Low(file.Created));
    tags.WriteInteger(kFileCreatedHigh, High(file.Created));
    tags.WriteInteger(kFileModifiedLow, Low(file.Modified));
    tags.WriteInteger(kFileModifiedHigh, High(file.Modified));
    tags.WriteString(kFileShortcut, ScrambleText(file.Shortcut));
    tags.WriteInteger(kFileDataSize, dataSize);
    tags.WriteInteger(kFileDataOffset, dataOffset);
    tags.WriteBool(kFileKeepNewer, file.KeepNewer ? 1 : 0);
    tags.WriteBool(kFileKeepOnUninstall, file.KeepOnUninstall ? 1 : 0);
    tags.EndGroup();
  }
  for (const TPackageExec &exec : Execs) {
    std::int32_t dataSize = 0;
    std::int32_t dataOffset = 0;
    place(HasContents(exec), dataSize, dataOffset);
    tags.BeginGroup(kTagExec);
    tags.WriteBool(kExecUseExisting, exec.UseExisting ? 1 : 0);
    tags.WriteString(kExecTarget, ScrambleText(exec.Target));
    tags.WriteString(kExecCaption, ScrambleText(exec.Caption));
    tags.WriteString(kExecParameters, ScrambleText(exec.Parameters));
    tags.WriteInteger(kExecRunAt, exec.RunAt);
    tags.WriteInteger(kExecCreatedLow, Low(exec.Created));
    tags.WriteInteger(kExecCreatedHigh, High(exec.Created));
    tags.WriteInteger(kExecModifiedLow, Low(exec.Modified));
    tags.WriteInteger(kExecModifiedHigh, High(exec.Modified));
    tags.WriteInteger(kExecDataSize, dataSize);
    tags.WriteInteger(kExecDataOffset, dataOffset);
    tags.EndGroup();
  }
  for (const TPackageTranslation &translation : Translations) {
    tags.BeginGroup(kTagTranslation);
    tags.WriteInteger(kTransId, translation.Id);
    tags.WriteString(kTransText, translation.Text);
    if (translation.Language != 0)
      tags.WriteInteger(kTransLanguage, translation.Language);
    tags.EndGroup();
  }
  // After the placing above, `offset` is the end of the installer.
  WriteIntegrity(tags, out.Data(), offset, checksums ? *checksums : std::vector<TChecksum>(sizes.size()),
                 storedChecksum);
  // Closes the outermost list with the end marker; without it the reader flags the package
  // Incomplete.
  tags.EndGroup();
  return std::move(out.Data());
}

std::int64_t TPackageWriter::TotalSize(std::int64_t stubLength,
                                       const std::vector<std::int64_t> &sizes) const {
  // sizes must hold one element per file and program. The short-circuit keeps Execs indexed only
  // past the files.
  std::int64_t total = stubLength + static_cast<std::int64_t>(FieldList(0, sizes).size());
  for (std::size_t entry = 0; entry < sizes.size(); ++entry) {
    const bool stored = entry < Files.size() || HasContents(Execs[entry - Files.size()]);
    if (stored)
      total += EncipheredSize(sizes[entry]);
  }
  return total;
}

std::int64_t TPackageWriter::InstallerSize(std::int64_t stubLength) const {
  return TotalSize(stubLength, ContentSizes());
}

void TPackageWriter::WriteInstaller(const std::vector<std::uint8_t> &stub, TStream &target) const {
  const auto stubLength = static_cast<std::int64_t>(stub.size());
  if (stubLength < kStartOffsetPosition + 4)
    throw EPackageWriteError("The stub is too short (" + std::to_string(stubLength) + " bytes)");
  const std::vector<std::int64_t> sizes = ContentSizes();
  const std::int64_t total = TotalSize(stubLength, sizes);
  // This check runs before anything is written, and it keeps every int32 offset in FieldList from
  // overflowing.
  if (total >= kMaxInstallerSize)
    throw EPackageWriteError("The installer would be " + std::to_string(total) +
                             " bytes long; it must stay below 2 GiB (2147483648 bytes)");
  const std::int64_t headerLength = static_cast<std::int64_t>(FieldList(0, sizes).size());
  const std::vector<TChecksum> checksums = ContentChecksums(sizes);
  const std::vector<std::uint8_t> fields = FieldList(stubLength + headerLength, sizes, &checksums);
  const auto start = static_cast<std::uint32_t>(stubLength);
  // Writes stubLength into the four bytes at kStartOffsetPosition, low byte first: a stub of
  // 0x12345 bytes gives 45 23 01 00.
  std::vector<std::uint8_t> head(stub.begin(), stub.begin() + kStartOffsetPosition + 4);
  for (int i = 0; i < 4; ++i)
    head[static_cast<std::size_t>(kStartOffsetPosition + i)] = static_cast<std::uint8_t>(start >> (8 * i));
  target.Seek(0, TSeekOrigin::Beginning);
  target.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
  target.WriteBuffer(stub.data() + head.size(), stubLength - static_cast<std::int64_t>(head.size()));
  target.WriteBuffer(fields.data(), static_cast<std::int64_t>(fields.size()));
  // From here on, every byte also enters the checksum, so the digest covers exactly the enciphered
  // contents.
  TChecksummingStream contents(target);
  std::size_t entry = 0;
  for (const TPackageFile &file : Files)
    WriteContents(file.Contents, sizes[entry++], contents, FileKey);
  for (const TPackageExec &exec : Execs) {
    if (HasContents(exec))
      WriteContents(exec.Contents, sizes[entry], contents, FileKey);
    ++entry;
  }
  const std::int64_t end = target.GetPosition();
  // The same fields again, now with the checksum of the stored contents; the list keeps its size.
  const std::vector<std::uint8_t> final =
      FieldList(stubLength + headerLength, sizes, &checksums, contents.Digest());
  // The final list has the same length as the one it overwrites; afterwards the position returns
  // to the end.
  target.Seek(stubLength, TSeekOrigin::Beginning);
  target.WriteBuffer(final.data(), static_cast<std::int64_t>(final.size()));
  target.Seek(end, TSeekOrigin::Beginning);
  // Catches any difference between the precomputed total (and so the offsets in the fields) and
  // the bytes actually written.
  if (target.GetPosition() != total)
    throw EPackageWriteError("Internal error: the installer has " + std::to_string(target.GetPosition()) +
                             " bytes instead of " + std::to_string(total));
}

} // namespace eapack
