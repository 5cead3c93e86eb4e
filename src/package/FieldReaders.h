#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "package/JpegPicture.h"
#include "package/TagStreams.h"
#include "texts/PvTrans.h"

namespace eapack {

// Readers of the values that the package and the uninstall data share. A value whose length runs
// past the data marks the data corrupt and is not stored: the reading then ends as at the end of
// the data, keeping what was read before.
void ReadPlain(TTagStreamAdapter &adapter, std::string &target);
void ReadScrambled(TTagStreamAdapter &adapter, std::string &target);
void WriteScrambled(TTagStreamAdapter &adapter, std::int32_t tag, const std::string &text);
// The fields of one translation group, up to its end marker.
void ReadTranslation(TTagStreamAdapter &adapter, TPvTransItem &item);
// A block of bytes.
void ReadBlock(TTagStreamAdapter &adapter, std::vector<std::uint8_t> &target);
// A banner block; `where` names the data in messages ("package", "uninstall data").
void ReadBanner(TTagStreamAdapter &adapter, TJpegPicture &banner, const char *where);

} // namespace eapack
