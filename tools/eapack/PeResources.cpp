/*
 * Reads, rebuilds and writes the resources of a PE program image. ReadHeaders checks the MZ and PE
 * headers and the section table against the bytes, and every other step works from the TPeHeaders
 * it returns. ReadPeResources walks the three-level resource directory (type, name, language) into
 * a TResourceTree through TReader. WritePeResources lays a tree out with LayOut and writes it
 * back: in place if it fits, otherwise in a replaced or new last section. ParseIcoFile and
 * ReplaceIconGroup swap the icon group; MakeVersionResource, SetVersionResource and
 * ReadVersionResource build, store and read back a version resource.
 */
#include "PeResources.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/LittleEndian.h"
#include "core/Utf.h"

namespace eapack {

namespace {

using TBytes = std::vector<std::uint8_t>;

// Each section header is 40 bytes; VirtualSize, VirtualAddress, SizeOfRawData and PointerToRawData
// sit at offsets 8, 12, 16 and 20.
constexpr std::size_t kSectionHeaderSize = 40;
// Indices into the optional header's data directory: 2 is the resource table and 4 the certificate
// table.
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kCertificateDirectory = 4;
// More entries than any program has; a directory that links back to itself cannot grow past it.
constexpr std::size_t kMaxEntries = 1 << 16;
constexpr std::uint16_t kEnglishUs = 0x0409;

// Every check on the image ends here, so callers see one exception type whose message always
// begins with the same prefix.
[[noreturn]] void Fail(const std::string &what) { throw EPeResourceError("Unusable program image: " + what); }

// Appends the low 16 bits of v in little-endian order; higher bits are dropped.
void Append16(TBytes &b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Append32(TBytes &b, std::uint32_t v) {
  Append16(b, v);
  Append16(b, v >> 16);
}
// Zero-pads to a multiple of 4, as version blocks require between their parts.
void PadTo4(TBytes &b) {
  while (b.size() % 4 != 0)
    b.push_back(0);
}
// Rounds up to a multiple of alignment, e.g. AlignUp(13, 8) = 16 and AlignUp(16, 8) = 16;
// alignment must not be 0.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// The fields as read from the section header at Header; only the raw range is checked against the
// file.
struct TSection {
  std::size_t Header = 0; // file offset of its section header
  std::uint32_t VirtualSize = 0, VirtualAddress = 0, RawSize = 0, RawPointer = 0;
};

// The headers of a PE image, checked against its bytes.
struct TPeHeaders {
  // File offset of the COFF file header, just after the "PE\0\0" signature.
  std::size_t FileHeader = 0;
  // File offset of the optional header, 20 bytes after the file header.
  std::size_t Optional = 0;
  std::size_t Directories = 0; // file offset of the data directory
  // NumberOfRvaAndSizes, already checked to fit inside the optional header.
  std::uint32_t DirectoryCount = 0;
  // Starts right after the optional header, at its recorded size rather than its standard one.
  std::size_t SectionTable = 0;
  std::vector<TSection> Sections;

  // Each directory entry is 8 bytes, an RVA then a size, so entry 2 lies 16 bytes after
  // Directories.
  std::uint64_t DirectoryAt(std::uint32_t index) const { return Directories + 8ull * index; }
};

TPeHeaders ReadHeaders(const TBytes &image) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z')
    Fail("no MZ header");
  TPeHeaders h;
  // e_lfanew at 0x3C gives the PE signature's offset; it is widened to 64 bits so that adding 24
  // cannot wrap.
  const std::uint64_t pe = Le32At(image, 0x3C);
  // The 24 bytes cover the 4-byte signature and the 20-byte file header.
  if (pe + 24 > image.size() || std::memcmp(image.data() + pe, "PE\0\0", 4) != 0)
    Fail("no PE header");
  h.FileHeader = static_cast<std::size_t>(pe + 4);
  const std::uint32_t count = Le16At(image, h.FileHeader + 2);
  const std::uint32_t optionalSize = Le16At(image, h.FileHeader + 16);
  h.Optional = h.FileHeader + 20;
  // Checked in 64 bits before any section header is read, so every later Le32At in the table lies
  // within the image.
  if (h.Optional + std::uint64_t{optionalSize} + std::uint64_t{count} * kSectionHeaderSize > image.size())
    Fail("its headers run past the end of the file");
  if (optionalSize < 2)
    Fail("its optional header is too short");
  const std::uint32_t magic = Le16At(image, h.Optional);
  // NumberOfRvaAndSizes lies at offset 108 in PE32+ (magic 0x20B) and at 92 in PE32 (0x10B); 0
  // marks any other magic.
  const std::size_t countAt = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
  if (countAt == 0)
    Fail("its optional header is neither PE32 nor PE32+");
  if (optionalSize < countAt + 4)
    Fail("its optional header is too short");
  h.Directories = h.Optional + countAt + 4;
  h.DirectoryCount = Le32At(image, h.Optional + countAt);
  // Example: a PE32+ optional header of 240 bytes leaves (240 - 112) / 8 = 16 entries, so a count
  // of 17 fails.
  if ((optionalSize - countAt - 4) / 8 < h.DirectoryCount)
    Fail("its data directory runs past its optional header");
  h.SectionTable = h.Optional + optionalSize;
  for (std::uint32_t i = 0; i < count; ++i) {
    TSection s;
    s.Header = h.SectionTable + i * kSectionHeaderSize;
    s.VirtualSize = Le32At(image, s.Header + 8);
    s.VirtualAddress = Le32At(image, s.Header + 12);
    s.RawSize = Le32At(image, s.Header + 16);
    s.RawPointer = Le32At(image, s.Header + 20);
    // Only the raw data is checked; a section's virtual range may reach past the file.
    if (std::uint64_t{s.RawPointer} + s.RawSize > image.size())
      Fail("a section's data runs past the end of the file");
    h.Sections.push_back(s);
  }
  return h;
}

// The file offset of `size` bytes at `rva`, which must lie within one section's data.
std::uint64_t FileOffsetOf(const TPeHeaders &h, std::uint32_t rva, std::uint32_t size) {
  // Only a section's raw bytes count: data in the zero-filled tail between RawSize and VirtualSize
  // fails. Example: VA 0x3000 with raw data at 0x1400 maps rva 0x3010 to file offset 0x1410.
  for (const TSection &s : h.Sections)
    if (rva >= s.VirtualAddress && std::uint64_t{rva} - s.VirtualAddress + size <= s.RawSize)
      return s.RawPointer + (std::uint64_t{rva} - s.VirtualAddress);
  Fail("resource data at " + std::to_string(rva) + " lies outside the sections' data");
}

// Walks a resource directory whose root lies at file offset Base_ and which must end by End_, the
// end of its section's raw data. Directory offsets are relative to the root; data entries hold
// image RVAs instead.
class TReader {
public:
  TReader(const TBytes &image, const TPeHeaders &h, std::uint64_t base, std::uint64_t end)
      : Image_(image), Headers_(h), Base_(base), End_(end) {}

  // Types hold name subdirectories and names hold language entries, which must be data leaves. A
  // repeated type or name merges into the same map entry, and a repeated language keeps the last
  // data read.
  TResourceTree Read() {
    TResourceTree tree;
    ForEach(0, [&](const TResourceKey &type, std::uint32_t types) {
      TResourceNames &names = tree[type];
      ForEach(Subdirectory(types), [&](const TResourceKey &name, std::uint32_t languages) {
        TResourceLanguages &data = names[name];
        ForEach(Subdirectory(languages), [&](const TResourceKey &language, std::uint32_t leaf) {
          // The third level must use numeric ids and point at data entries (high bit clear).
          if (!language.Name.empty() || (leaf & 0x80000000u) != 0)
            Fail("a resource's language is not a numbered data entry");
          data[language.Id] = Data(leaf);
        });
      });
    });
    return tree;
  }

private:
  // Checks that [offset, offset + size) lies within the directory's bytes, subtracting first so
  // that large offsets cannot wrap.
  void Need(std::uint64_t offset, std::uint64_t size) const {
    if (offset > End_ - Base_ || End_ - Base_ - offset < size)
      Fail("its resource directory runs past its section");
  }

  // A set high bit marks a subdirectory; the remaining 31 bits are its offset from the root.
  static std::uint32_t Subdirectory(std::uint32_t entry) {
    if ((entry & 0x80000000u) == 0)
      Fail("a resource directory entry holds data where a directory belongs");
    return entry & 0x7FFFFFFFu;
  }

  template <typename TVisit> void ForEach(std::uint32_t offset, TVisit visit) {
    Need(offset, 16);
    const std::uint64_t table = Base_ + offset;
    // The header holds the named entry count at +12 and the id entry count at +14; both are walked
    // as one list.
    const std::uint32_t count = Le16At(Image_, table + 12) + Le16At(Image_, table + 14);
    Need(offset + 16ull, 8ull * count);
    // The count is kept across every table visited, so subdirectories that point back at each
    // other stop after kMaxEntries entries in total.
    Entries_ += count;
    if (Entries_ > kMaxEntries)
      Fail("its resource directory has too many entries");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t entry = table + 16 + 8ull * i;
      const std::uint32_t nameField = Le32At(Image_, entry);
      TResourceKey key;
      // A set high bit in the name field points at a length-prefixed UTF-16 string, counted in
      // 16-bit units and relative to the root.
      if ((nameField & 0x80000000u) != 0) {
        const std::uint32_t at = nameField & 0x7FFFFFFFu;
        Need(at, 2);
        const std::uint32_t length = Le16At(Image_, Base_ + at);
        Need(at + 2ull, 2ull * length);
        for (std::uint32_t c = 0; c < length; ++c)
          key.Name.push_back(static_cast<char16_t>(Le16At(Image_, Base_ + at + 2 + 2ull * c)));
        if (key.Name.empty())
          Fail("a resource has an empty name");
      } else {
        // An id entry keeps only the low 16 bits.
        key.Id = nameField & 0xFFFFu;
      }
      visit(key, Le32At(Image_, entry + 4));
    }
  }

  // A data entry is 16 bytes: RVA, size, code page and a reserved word. Its RVA is image-relative,
  // so it goes through FileOffsetOf, which also checks the size.
  TBytes Data(std::uint32_t offset) const {
    Need(offset, 16);
    const std::uint32_t rva = Le32At(Image_, Base_ + offset);
    const std::uint32_t size = Le32At(Image_, Base_ + offset + 4);
    const std::uint64_t at = FileOffsetOf(Headers_, rva, size);
    return TBytes(Image_.begin() + static_cast<std::ptrdiff_t>(at),
                  Image_.begin() + static_cast<std::ptrdiff_t>(at + size));
  }

  // Held by reference: a TReader must not outlive the image or the headers it was built with.
  const TBytes &Image_;
  const TPeHeaders &Headers_;
  std::uint64_t Base_, End_;
  std::size_t Entries_ = 0;
};

// The resource section's bytes for a section at `rva`: all directory tables breadth first, then the
// names, the data entries and the data, each data 8-aligned.
TBytes LayOut(const TResourceTree &tree, std::uint32_t rva) {
  // A table is a 16-byte header plus 8 bytes per entry. Example: one type, one name and one
  // language give three tables of 24 bytes, so with no names leaves start at 72 and data at
  // AlignUp(72 + 16, 8) = 88.
  auto tableSize = [](std::size_t entries) { return 16 + 8 * entries; };
  std::size_t directories = tableSize(tree.size());
  std::size_t leaves = 0;
  // Sizing and writing must meet the same named keys in the same order, or the strings written by
  // writeKey would overrun namesSize.
  std::vector<const std::u16string *> names;
  for (const auto &[type, typeNames] : tree) {
    if (!type.Name.empty())
      names.push_back(&type.Name);
    directories += tableSize(typeNames.size());
    for (const auto &[name, languages] : typeNames) {
      if (!name.Name.empty())
        names.push_back(&name.Name);
      directories += tableSize(languages.size());
      leaves += languages.size();
    }
  }
  std::size_t namesSize = 0;
  for (const std::u16string *name : names)
    namesSize += 2 + 2 * name->size();
  const std::size_t namesAt = directories;
  // Data entries are 4-aligned after the names and the first data 8-aligned after the entries; out
  // starts as zeros up to dataAt, and the data is appended behind.
  const std::size_t leavesAt = AlignUp(namesAt + namesSize, 4);
  const std::size_t dataAt = AlignUp(leavesAt + 16 * leaves, 8);

  TBytes out(dataAt, 0);
  // Subdirectory offsets are handed out in the order tables are written: root, then every type's
  // table, then every name's table.
  std::size_t nextTable = tableSize(tree.size());
  std::size_t nextName = namesAt;
  std::size_t nextLeaf = leavesAt;
  // Stores named and id entry counts at +12 and +14; entries are written in the map's order.
  auto writeHeader = [&](std::size_t at, const auto &entries) {
    std::uint32_t named = 0;
    for (const auto &entry : entries)
      named += entry.first.Name.empty() ? 0 : 1;
    PutLe16(out, at + 12, named);
    PutLe16(out, at + 14, static_cast<std::uint32_t>(entries.size()) - named);
  };
  // Ids go straight into the entry; a name gets its own copy at nextName, and its offset with the
  // high bit set goes into the entry.
  auto writeKey = [&](std::size_t entry, const TResourceKey &key) {
    if (key.Name.empty()) {
      PutLe32(out, entry, key.Id & 0xFFFFu);
      return;
    }
    PutLe32(out, entry, static_cast<std::uint32_t>(nextName) | 0x80000000u);
    PutLe16(out, nextName, static_cast<std::uint32_t>(key.Name.size()));
    for (std::size_t c = 0; c < key.Name.size(); ++c)
      PutLe16(out, nextName + 2 + 2 * c, key.Name[c]);
    nextName += 2 + 2 * key.Name.size();
  };

  // Breadth first: the root, the type tables, then the name tables.
  writeHeader(0, tree);
  // Records where each type's name table will lie, so the next pass can fill it after all type
  // entries are written.
  std::vector<std::pair<std::size_t, const TResourceNames *>> typeTables;
  std::size_t entry = 16;
  for (const auto &[type, typeNames] : tree) {
    writeKey(entry, type);
    // High bit set: the entry points at a subdirectory.
    PutLe32(out, entry + 4, static_cast<std::uint32_t>(nextTable) | 0x80000000u);
    typeTables.emplace_back(nextTable, &typeNames);
    nextTable += tableSize(typeNames.size());
    entry += 8;
  }
  std::vector<std::pair<std::size_t, const TResourceLanguages *>> nameTables;
  for (const auto &[at, typeNames] : typeTables) {
    writeHeader(at, *typeNames);
    entry = at + 16;
    for (const auto &[name, languages] : *typeNames) {
      writeKey(entry, name);
      PutLe32(out, entry + 4, static_cast<std::uint32_t>(nextTable) | 0x80000000u);
      nameTables.emplace_back(nextTable, &languages);
      nextTable += tableSize(languages.size());
      entry += 8;
    }
  }
  for (const auto &[at, languages] : nameTables) {
    // Language keys are always numeric, so the named count at +12 stays 0.
    PutLe16(out, at + 14, static_cast<std::uint32_t>(languages->size()));
    entry = at + 16;
    for (const auto &[language, data] : *languages) {
      PutLe32(out, entry, language & 0xFFFFu);
      // High bit clear: the entry points at a data entry, not a table.
      PutLe32(out, entry + 4, static_cast<std::uint32_t>(nextLeaf));
      // Pads so that every data block starts 8-aligned; out grows by each block in turn.
      out.resize(AlignUp(out.size(), 8), 0);
      // The loader reads data entries as image RVAs, so the offset within the section is added to
      // the section's rva.
      PutLe32(out, nextLeaf, rva + static_cast<std::uint32_t>(out.size()));
      PutLe32(out, nextLeaf + 4, static_cast<std::uint32_t>(data.size()));
      out.insert(out.end(), data.begin(), data.end());
      nextLeaf += 16;
      entry += 8;
    }
  }
  return out;
}

// With file true, the highest end of raw data; otherwise the highest end in memory.
std::uint64_t LastEnd(const std::vector<TSection> &sections, bool file) {
  std::uint64_t end = 0;
  for (const TSection &s : sections)
    end = std::max<std::uint64_t>(end, file ? std::uint64_t{s.RawPointer} + s.RawSize
                                            : std::uint64_t{s.VirtualAddress} + s.VirtualSize);
  return end;
}

// Version blocks: length, value length, type, key, then the value and the children, each 4-aligned.
TBytes VersionBlock(const std::u16string &key, const TBytes &value, std::uint32_t valueLength, bool text,
                    const std::vector<TBytes> &children) {
  TBytes b;
  // The length is written as 0 and patched once the block, with its children, is complete.
  Append16(b, 0);
  // Counted in characters for text values and in bytes for binary ones, as the caller passes it.
  Append16(b, valueLength);
  Append16(b, text ? 1 : 0);
  for (char16_t c : key)
    Append16(b, c);
  Append16(b, 0);
  PadTo4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const TBytes &child : children) {
    PadTo4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  // The length field is 16 bits, so a block above 65535 bytes cannot be stored.
  if (b.size() > 0xFFFF)
    throw EPeResourceError("The version information is too long");
  PutLe16(b, 0, static_cast<std::uint32_t>(b.size()));
  return b;
}

TBytes VersionString(const std::string &key, const std::string &value) {
  const std::u16string text = Utf8ToUtf16(value);
  TBytes bytes;
  for (char16_t c : text)
    Append16(bytes, c);
  Append16(bytes, 0);
  // The value length counts characters including the terminator, e.g. "1.2.3" gives 6.
  return VersionBlock(Utf8ToUtf16(key), bytes, static_cast<std::uint32_t>(text.size() + 1), true, {});
}

} // namespace

TResourceTree ReadPeResources(const TBytes &image) {
  const TPeHeaders h = ReadHeaders(image);
  // No data directory entry for resources, or a zero one, means an empty tree, not an error.
  if (h.DirectoryCount <= kResourceDirectory)
    return {};
  const std::uint32_t rva = Le32At(image, h.DirectoryAt(kResourceDirectory));
  const std::uint32_t size = Le32At(image, h.DirectoryAt(kResourceDirectory) + 4);
  if (rva == 0 && size == 0)
    return {};
  // The directory may be larger than its recorded size: the whole section's data bounds it.
  for (const TSection &s : h.Sections)
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize) {
      const std::uint64_t base = s.RawPointer + (std::uint64_t{rva} - s.VirtualAddress);
      return TReader(image, h, base, std::uint64_t{s.RawPointer} + s.RawSize).Read();
    }
  Fail("its resource directory lies outside the sections' data");
}

void WritePeResources(TBytes &image, const TResourceTree &tree) {
  TPeHeaders h = ReadHeaders(image);
  if (h.DirectoryCount <= kResourceDirectory)
    Fail("it has no entry for resources in its data directory");
  // A nonzero certificate table size means the image carries a signature that rewriting would
  // leave behind.
  if (h.DirectoryCount > kCertificateDirectory &&
      Le32At(image, h.DirectoryAt(kCertificateDirectory) + 4) != 0)
    Fail("it is signed; sign the installer after building it");
  if (h.Sections.empty())
    Fail("it has no sections");
  // SectionAlignment at +32 and FileAlignment at +36 lie at the same offsets in PE32 and PE32+.
  const std::uint32_t sectionAlignment = Le32At(image, h.Optional + 32);
  const std::uint32_t fileAlignment = Le32At(image, h.Optional + 36);
  if (sectionAlignment == 0 || fileAlignment == 0 || fileAlignment > 0x10000 || sectionAlignment > 0x10000000)
    Fail("its section or file alignment is unusable");
  const std::uint32_t oldRva = Le32At(image, h.DirectoryAt(kResourceDirectory));

  // Resources that fit where the old ones are, in the section they begin, go there: the image keeps
  // its size and layout.
  for (TSection &s : h.Sections) {
    // Only a section that begins exactly at the old resource RVA is reused.
    if (oldRva == 0 || s.VirtualAddress != oldRva || s.RawSize == 0)
      continue;
    // Room is the raw size, cut to the distance to the next section in memory so the new data
    // cannot overlap it once loaded.
    std::uint64_t room = s.RawSize;
    for (const TSection &other : h.Sections)
      if (other.VirtualAddress > s.VirtualAddress)
        room = std::min<std::uint64_t>(room, other.VirtualAddress - s.VirtualAddress);
    // Laid out for this section's address, since data entries hold absolute RVAs.
    const TBytes data = LayOut(tree, s.VirtualAddress);
    // Too big: leave the loop and take the end-of-image path below.
    if (data.size() > room)
      break;
    std::copy(data.begin(), data.end(), image.begin() + s.RawPointer);
    // Clears the rest of the old raw data so no stale resource bytes remain.
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(s.RawPointer + data.size()),
              image.begin() + static_cast<std::ptrdiff_t>(std::uint64_t{s.RawPointer} + s.RawSize),
              std::uint8_t{0});
    // VirtualSize shrinks or grows to the new data; the raw size and the image's layout stay as
    // they were.
    PutLe32(image, s.Header + 8, static_cast<std::uint32_t>(data.size()));
    PutLe32(image, h.DirectoryAt(kResourceDirectory) + 4, static_cast<std::uint32_t>(data.size()));
    PutLe32(image, h.Optional + 64, 0); // the checksum no longer matches; programs need none
    return;
  }

  // Otherwise a resource section at the end (where linkers put it) is replaced, so the image does
  // not grow by a stale copy; else a new section follows the last.
  if (image.size() > LastEnd(h.Sections, true))
    Fail("it has data after its sections");
  const TSection &last = h.Sections.back();
  // The last section in the table must also end last both in the file and in memory to be dropped
  // without leaving a gap.
  const bool lastIsEnd = LastEnd(h.Sections, true) == std::uint64_t{last.RawPointer} + last.RawSize &&
                         LastEnd(h.Sections, false) == std::uint64_t{last.VirtualAddress} + last.VirtualSize;
  const bool replace = oldRva != 0 && oldRva == last.VirtualAddress && lastIsEnd && last.RawSize > 0;
  std::size_t header = 0;
  if (replace) {
    header = last.Header;
    // Cuts the image at the old section's raw start and forgets the section, so the new one takes
    // its header, file position and address.
    image.resize(last.RawPointer);
    h.Sections.pop_back();
  } else {
    // A new header goes right after the table and must end before SizeOfHeaders (+60) and before
    // every section's raw data.
    header = h.SectionTable + h.Sections.size() * kSectionHeaderSize;
    std::uint64_t firstData = Le32At(image, h.Optional + 60);
    for (const TSection &s : h.Sections)
      if (s.RawSize > 0)
        firstData = std::min<std::uint64_t>(firstData, s.RawPointer);
    if (header + kSectionHeaderSize > firstData)
      Fail("it has no room for another section header");
    if (h.Sections.size() >= 96)
      Fail("it has too many sections");
    // NumberOfSections grows by one for the new header.
    PutLe16(image, h.FileHeader + 2, static_cast<std::uint32_t>(h.Sections.size() + 1));
  }
  // Example: the last section ends in memory at 0x5234 and SectionAlignment is 0x1000, so the
  // resources go at rva 0x6000.
  const std::uint64_t rva = AlignUp(LastEnd(h.Sections, false), sectionAlignment);
  // Example: an image of 0x5300 bytes with FileAlignment 0x200 puts the raw data at 0x5400.
  const std::uint64_t rawPointer = AlignUp(std::max<std::uint64_t>(image.size(), 1), fileAlignment);
  if (rva > 0x7FFFFFFF || rawPointer > 0x7FFFFFFF)
    Fail("it is too large");
  const TBytes data = LayOut(tree, static_cast<std::uint32_t>(rva));
  const std::uint64_t rawSize = AlignUp(data.size(), fileAlignment);
  if (rva + AlignUp(data.size(), sectionAlignment) > 0x7FFFFFFF || rawPointer + rawSize > 0x7FFFFFFF)
    Fail("its resources are too large");

  std::fill(image.begin() + static_cast<std::ptrdiff_t>(header),
            image.begin() + static_cast<std::ptrdiff_t>(header + kSectionHeaderSize), std::uint8_t{0});
  // Section names are 8 bytes; the other three stay zero from the fill above.
  std::memcpy(image.data() + header, ".rsrc", 5);
  PutLe32(image, header + 8, static_cast<std::uint32_t>(data.size()));
  PutLe32(image, header + 12, static_cast<std::uint32_t>(rva));
  PutLe32(image, header + 16, static_cast<std::uint32_t>(rawSize));
  PutLe32(image, header + 20, static_cast<std::uint32_t>(rawPointer));
  PutLe32(image, header + 36, 0x40000040u); // initialized data, readable
  // Zero-pads up to the raw pointer, appends the data, then pads to the aligned raw size.
  image.resize(static_cast<std::size_t>(rawPointer), 0);
  image.insert(image.end(), data.begin(), data.end());
  image.resize(static_cast<std::size_t>(rawPointer + rawSize), 0);

  PutLe32(image, h.DirectoryAt(kResourceDirectory), static_cast<std::uint32_t>(rva));
  PutLe32(image, h.DirectoryAt(kResourceDirectory) + 4, static_cast<std::uint32_t>(data.size()));
  // SizeOfImage at +56 becomes the end of the new section rounded to the section alignment.
  PutLe32(image, h.Optional + 56, static_cast<std::uint32_t>(rva + AlignUp(data.size(), sectionAlignment)));
  PutLe32(image, h.Optional + 64, 0); // the checksum no longer matches; programs need none
}

// Returns an empty string on success, otherwise what is wrong; on every failure images is left
// empty.
std::string ParseIcoFile(const TBytes &bytes, std::vector<TIconImage> &images) {
  images.clear();
  // An ICO file begins with a reserved 0, type 1 and the image count, each 16 bits.
  if (bytes.size() < 6 || Le16At(bytes, 0) != 0 || Le16At(bytes, 2) != 1)
    return "is not an icon file (.ico)";
  const std::uint32_t count = Le16At(bytes, 4);
  if (count == 0)
    return "holds no images";
  // bytes.size() is at least 6 here, so the subtraction cannot wrap; each directory entry takes 16
  // bytes.
  if (bytes.size() - 6 < 16ull * count)
    return "is cut off in its list of images";
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entry layout: width, height, colors, reserved, then planes and bit count (16 bits), then
    // size and offset (32 bits).
    const std::size_t entry = 6 + 16 * i;
    const std::uint32_t size = Le32At(bytes, entry + 8);
    const std::uint32_t offset = Le32At(bytes, entry + 12);
    // Written to avoid overflow: offset is checked against the size before size is compared with
    // what remains.
    if (size == 0 || offset > bytes.size() || bytes.size() - offset < size) {
      images.clear();
      return "has an image " + std::to_string(i + 1) + " whose data runs past the end of the file";
    }
    TIconImage image;
    image.Width = bytes[entry];
    image.Height = bytes[entry + 1];
    image.Colors = bytes[entry + 2];
    image.Planes = static_cast<std::uint16_t>(Le16At(bytes, entry + 4));
    image.BitCount = static_cast<std::uint16_t>(Le16At(bytes, entry + 6));
    image.Data.assign(bytes.begin() + offset, bytes.begin() + offset + size);
    images.push_back(std::move(image));
  }
  return {};
}

// Replaces the first group in map order, keeping its name and first language; with no group it
// makes id 1 in language 0.
void ReplaceIconGroup(TResourceTree &tree, const std::vector<TIconImage> &images) {
  TResourceNames &groups = tree[TResourceKey{{}, kRtGroupIcon}];
  TResourceNames &icons = tree[TResourceKey{{}, kRtIcon}];
  TResourceKey groupName{{}, 1};
  std::uint32_t language = 0;
  if (!groups.empty()) {
    groupName = groups.begin()->first;
    if (!groups.begin()->second.empty())
      language = groups.begin()->second.begin()->first;
  }
  // The icons of the replaced group, unless another group uses them too.
  auto idsOf = [](const TBytes &group) {
    std::set<std::uint32_t> ids;
    const std::uint32_t count = group.size() >= 6 ? Le16At(group, 4) : 0;
    for (std::uint32_t i = 0; i < count && 6 + 14ull * (i + 1) <= group.size(); ++i)
      ids.insert(Le16At(group, 6 + 14ull * i + 12));
    return ids;
  };
  // Gathers the ids of the replaced group, then spares any id another group still names, and
  // deletes the rest from the icon type.
  std::set<std::uint32_t> dropped;
  for (const auto &[lang, group] : groups[groupName])
    for (std::uint32_t id : idsOf(group))
      dropped.insert(id);
  for (const auto &[name, languages] : groups)
    if (!(name == groupName))
      for (const auto &[lang, group] : languages)
        for (std::uint32_t id : idsOf(group))
          dropped.erase(id);
  for (std::uint32_t id : dropped)
    icons.erase(TResourceKey{{}, id});

  TBytes group;
  Append16(group, 0);
  Append16(group, 1);
  Append16(group, static_cast<std::uint32_t>(images.size()));
  // Ids are taken from the lowest free ones upward, so freed ids from the old group are reused
  // first.
  std::uint32_t nextId = 1;
  for (const TIconImage &image : images) {
    while (icons.count(TResourceKey{{}, nextId}) != 0)
      ++nextId;
    if (nextId > 0xFFFF)
      throw EPeResourceError("No icon ids are left");
    icons[TResourceKey{{}, nextId}][language] = image.Data;
    // Written in the 14-byte resource form: the ICO file's 32-bit offset becomes a 16-bit icon id.
    group.insert(group.end(), {image.Width, image.Height, image.Colors, 0});
    Append16(group, image.Planes);
    Append16(group, image.BitCount);
    Append32(group, static_cast<std::uint32_t>(image.Data.size()));
    Append16(group, nextId);
  }
  // Every language of the replaced group is cleared, so the group ends with one language.
  groups[groupName].clear();
  groups[groupName][language] = std::move(group);
}

TBytes MakeVersionResource(const TVersionInfo &info) {
  TBytes fixed;
  // Example: version 2.5 build 7 gives ms 0x00020005 and ls 0x00070000; the last part is always 0.
  const std::uint32_t ms = std::uint32_t{info.Major} << 16 | info.Minor;
  const std::uint32_t ls = std::uint32_t{info.Build} << 16;
  // VS_FIXEDFILEINFO's 13 words (52 bytes): signature, structure version, file and product
  // version, flags mask 0x3F, flags, OS, file type 1, subtype and date.
  for (std::uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u})
    Append32(fixed, v);
  const std::string version =
      std::to_string(info.Major) + "." + std::to_string(info.Minor) + "." + std::to_string(info.Build);
  std::vector<TBytes> strings;
  // Empty values are left out of the string table.
  auto add = [&](const char *key, const std::string &value) {
    if (!value.empty())
      strings.push_back(VersionString(key, value));
  };
  add("CompanyName", info.CompanyName);
  add("FileDescription", info.FileDescription);
  add("FileVersion", version);
  add("LegalCopyright", info.Copyright);
  add("OriginalFilename", info.OriginalFilename);
  add("ProductName", info.ProductName);
  add("ProductVersion", version);
  // The table key is language 0409 with code page 04B0 (1200, UTF-16), the same pair the
  // Translation value gives.
  const TBytes table = VersionBlock(u"040904B0", {}, 0, true, strings);
  TBytes translation;
  Append16(translation, kEnglishUs);
  Append16(translation, 1200);
  // A binary value, so its length of 4 is counted in bytes.
  const TBytes var = VersionBlock(u"Translation", translation, 4, false, {});
  return VersionBlock(u"VS_VERSION_INFO", fixed, static_cast<std::uint32_t>(fixed.size()), false,
                      {VersionBlock(u"StringFileInfo", {}, 0, true, {table}),
                       VersionBlock(u"VarFileInfo", {}, 0, true, {var})});
}

// Drops every existing version resource and leaves one, id 1 in English (US).
void SetVersionResource(TResourceTree &tree, TBytes data) {
  TResourceNames &versions = tree[TResourceKey{{}, kRtVersion}];
  versions.clear();
  versions[TResourceKey{{}, 1}][kEnglishUs] = std::move(data);
}

namespace {

// Offsets into the resource data: Value and Children are clamped to End, so a block with no value
// or children has them equal to End.
struct TBlock {
  std::u16string Key;
  std::size_t Value = 0, ValueBytes = 0; // where the value lies and how long it is
  std::size_t Children = 0, End = 0;
};

// Reads one block that must lie within [at, limit); a length below the 6-byte header or past the
// limit throws.
TBlock ReadBlock(const TBytes &data, std::size_t at, std::size_t limit) {
  if (at > limit || limit - at < 6)
    throw EPeResourceError("A version block is cut off");
  TBlock b;
  const std::size_t length = Le16At(data, at);
  if (length < 6 || length > limit - at)
    throw EPeResourceError("A version block has an unusable length");
  b.End = at + length;
  const std::size_t valueLength = Le16At(data, at + 2);
  const bool text = Le16At(data, at + 4) == 1;
  std::size_t p = at + 6;
  while (true) {
    // The key scan stays inside the block, so a missing terminator throws rather than reading on.
    if (b.End - p < 2)
      throw EPeResourceError("A version block's key is not terminated");
    const auto c = static_cast<char16_t>(Le16At(data, p));
    p += 2;
    if (c == 0)
      break;
    b.Key.push_back(c);
  }
  b.Value = std::min(static_cast<std::size_t>(AlignUp(p, 4)), b.End);
  // Text values are counted in 16-bit characters, e.g. a value length of 6 covers 12 bytes.
  b.ValueBytes = text ? 2 * valueLength : valueLength;
  if (b.End - b.Value < b.ValueBytes)
    throw EPeResourceError("A version block's value runs past its end");
  b.Children = std::min(static_cast<std::size_t>(AlignUp(b.Value + b.ValueBytes, 4)), b.End);
  return b;
}

template <typename TVisit> void ForEachChild(const TBytes &data, const TBlock &block, TVisit visit) {
  // Each child starts 4-aligned and is bounded by its parent's end; a child's length of at least 6
  // keeps the loop moving forward.
  for (std::size_t p = block.Children; p < block.End; p = AlignUp(p, 4)) {
    const TBlock child = ReadBlock(data, p, block.End);
    visit(child);
    p = child.End;
  }
}

} // namespace

TVersionView ReadVersionResource(const TBytes &data) {
  TVersionView view;
  const TBlock root = ReadBlock(data, 0, data.size());
  // The fixed part must be the 52-byte structure with its signature; file version ms and ls lie at
  // +8 and +12.
  if (root.Key != u"VS_VERSION_INFO" || root.ValueBytes < 52 || Le32At(data, root.Value) != 0xFEEF04BDu)
    throw EPeResourceError("The version information has no fixed part");
  view.FileVersionMs = Le32At(data, root.Value + 8);
  view.FileVersionLs = Le32At(data, root.Value + 12);
  // Only StringFileInfo is read; the strings of all its tables go into one map, a later table's
  // key replacing an earlier one.
  ForEachChild(data, root, [&](const TBlock &info) {
    if (info.Key != u"StringFileInfo")
      return;
    ForEachChild(data, info, [&](const TBlock &table) {
      ForEachChild(data, table, [&](const TBlock &entry) {
        std::u16string value;
        // Reads whole 16-bit units of the value, then drops trailing terminators.
        for (std::size_t i = 0; i + 1 < entry.ValueBytes; i += 2)
          value.push_back(static_cast<char16_t>(Le16At(data, entry.Value + i)));
        while (!value.empty() && value.back() == 0)
          value.pop_back();
        view.Strings[Utf16ToUtf8(entry.Key)] = Utf16ToUtf8(value);
      });
    });
  });
  return view;
}

} // namespace eapack
