/*
 * Checks the AES block cipher and the contents format built on it. First the cipher is run against
 * known vectors in its constant-time implementation and, where the processor has it, the AES-NI
 * one. Then come the stored contents: EncipherContents pads the plaintext to whole 16-byte blocks,
 * ending with a final block whose last byte counts the real bytes in it, and DecipherContents
 * reads that format back. Encipher and Decipher pass bytes through memory streams. The last tests
 * read contents through a TSubStream window and compare against a committed fixture.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "package/Cipher.h"
#include "package/SubStreams.h"

namespace eapack {
namespace {
using test::Bytes;
using test::Hex;

// Copies the decoded hex into a zeroed key; every key in this file is 32 hex digits, so all 16
// bytes come from the text.
TCipherKey KeyOf(const std::string &hex) {
  const Bytes b = Hex(hex);
  TCipherKey k{};
  std::copy(b.begin(), b.end(), k.begin());
  return k;
}

// The constant-time implementation is always tested; AES-NI is added only where TAesEcb reports
// it, so each vector runs once or twice.
std::vector<TAesImplementation> Implementations() {
  std::vector<TAesImplementation> all{TAesImplementation::ConstantTime};
  if (TAesEcb::AesNiAvailable())
    all.push_back(TAesImplementation::AesNi);
  return all;
}

const char *NameOf(TAesImplementation impl) {
  return impl == TAesImplementation::AesNi ? "AES-NI" : "constant-time";
}

TEST(Aes, Fips197AndSp80038aVectorsInBothImplementations) {
  struct Vector {
    const char *key, *plain, *cipher;
  } vectors[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
       "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
       "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
  };
  for (auto impl : Implementations()) {
    for (const auto &v : vectors) {
      // Every vector is run with each implementation, and the cipher must report the
      // implementation it was asked for.
      TAesEcb aes(KeyOf(v.key), impl);
      EXPECT_EQ(aes.UsesAesNi(), impl == TAesImplementation::AesNi);
      Bytes data = Hex(v.plain);
      // The block count is the byte count over 16, so the 64-byte vector runs as 4 blocks in one
      // call.
      aes.Encrypt(data.data(), data.size() / 16);
      EXPECT_EQ(data, Hex(v.cipher)) << NameOf(impl) << " " << v.key;
      // Decrypting in place must give back the plaintext, so both directions are checked on the
      // same buffer.
      aes.Decrypt(data.data(), data.size() / 16);
      EXPECT_EQ(data, Hex(v.plain)) << NameOf(impl) << " " << v.key;
    }
  }
}

TEST(Aes, ImplementationsAgreeOnLongRuns) {
  if (!TAesEcb::AesNiAvailable())
    GTEST_SKIP() << "no AES-NI on this processor";
  const TCipherKey key = KeyOf("0f0e0d0c0b0a09080706050403020100");
  // 1003 blocks are 125 runs of eight plus 3 single blocks, so any grouped path and the leftover
  // path are both compared.
  Bytes a = test::RandomBytes(16 * 1003, 5), b = a; // eight-block runs and a tail
  TAesEcb(key, TAesImplementation::AesNi).Decrypt(a.data(), 1003);
  TAesEcb(key, TAesImplementation::ConstantTime).Decrypt(b.data(), 1003);
  EXPECT_EQ(a, b);
}

// Also checks that the count EncipherContents returns equals the bytes it actually wrote.
Bytes Encipher(const Bytes &plain, const TCipherKey &key) {
  TMemoryStream in(plain), out;
  const std::int64_t written = EncipherContents(in, static_cast<std::int64_t>(plain.size()), out, key);
  EXPECT_EQ(written, static_cast<std::int64_t>(out.Data().size()));
  return out.Data();
}

Bytes Decipher(const Bytes &stored, const TCipherKey &key) {
  TMemoryStream in(stored), out;
  DecipherContents(in, out, key);
  return out.Data();
}

TEST(Contents, EveryLengthClassRoundTrips) {
  const TCipherKey key = KeyOf("00112233445566778899aabbccddeeff");
  // The lengths straddle the 16-byte boundaries and the 65536 mark. For example, 15 bytes are
  // stored as 16, while 16 and 17 bytes are both stored as 32.
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 20u, 31u, 32u, 48u, 1000u, 65536u, 65536u + 16u, 200003u}) {
    const Bytes plain = test::RandomBytes(n, static_cast<std::uint32_t>(n));
    const Bytes stored = Encipher(plain, key);
    // There is always one block more than the whole blocks of plaintext, so a plaintext that is a
    // multiple of 16 still gains a full final block. 0 bytes are stored as 16.
    EXPECT_EQ(stored.size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(static_cast<std::int64_t>(stored.size()), EncipheredSize(static_cast<std::int64_t>(n)));
    EXPECT_EQ(Decipher(stored, key), plain) << n;
  }
}

TEST(Contents, FinalBlockCarriesTheCount) {
  const TCipherKey key = KeyOf("00112233445566778899aabbccddeeff");
  Bytes stored = Encipher(test::RandomBytes(20, 1), key);
  ASSERT_EQ(stored.size(), 32u);
  // Raw decryption shows the layout of a 20-byte plaintext. Bytes 0..19 are plaintext, 20..30 are
  // zero, and byte 31 holds 4, the count of real bytes in the final block.
  TAesEcb(key).Decrypt(stored.data(), 2);
  EXPECT_EQ(stored[31], 4);
  EXPECT_EQ(Bytes(stored.begin() + 20, stored.begin() + 31), Bytes(11, 0));

  // Exactly 16 stored bytes: the only block is the final block.
  Bytes one(16, 0);
  // A single plaintext byte with count 1 in the last position, built by hand, must decipher to
  // that one byte.
  one[0] = 'x';
  one[15] = 1;
  TAesEcb(key).Encrypt(one.data(), 1);
  EXPECT_EQ(Decipher(one, key), Bytes{'x'});
}

TEST(Contents, ShortOrEmptyContentsRaiseTheCipherError) {
  const TCipherKey key{};
  // Stored lengths of 0, 1 and 15 all lack the one final block that every valid contents has.
  for (std::size_t n : {0u, 1u, 15u}) {
    TMemoryStream in(Bytes(n, 0)), out;
    try {
      DecipherContents(in, out, key);
      ADD_FAILURE() << n;
    } catch (const ECipherException &e) {
      EXPECT_STREQ(e.what(), "Invalid file format");
    }
  }
}

TEST(Contents, BytesAfterTheLastWholeBlockAreNotRead) {
  const TCipherKey key = KeyOf("00112233445566778899aabbccddeeff");
  Bytes stored = Encipher(test::RandomBytes(40, 8), key);
  stored.insert(stored.end(), {1, 2, 3, 4, 5});
  TMemoryStream in(stored), out;
  DecipherContents(in, out, key);
  EXPECT_EQ(out.Data(), test::RandomBytes(40, 8));
  // 40 plaintext bytes are stored as 48, so the stream stops at 48 and the 5 appended bytes stay
  // unread.
  EXPECT_EQ(in.GetPosition(), 48);
}

TEST(Contents, CountAboveFifteenWritesNothingOfTheFinalBlock) {
  const TCipherKey key = KeyOf("00112233445566778899aabbccddeeff");
  Bytes blocks(32, 0xAB);
  // A count byte of 200 is outside 0..15, so the final block is refused.
  blocks[31] = 200;
  TAesEcb(key).Encrypt(blocks.data(), 2);
  TMemoryStream in(blocks), out;
  EXPECT_THROW(DecipherContents(in, out, key), ECipherException);
  // The first block is already written before the final block is refused.
  EXPECT_EQ(out.Data(), Bytes(16, 0xAB)); // the full block before it stays written
}

TEST(Contents, DeciphersThroughAWindowOfALargerFile) {
  const TCipherKey key = KeyOf("ffeeddccbbaa99887766554433221100");
  const Bytes a = test::RandomBytes(100, 1), b = test::RandomBytes(70000, 2);
  Bytes file = test::RandomBytes(500, 3); // a stub
  const Bytes ea = Encipher(a, key), eb = Encipher(b, key);
  const auto offA = static_cast<std::int64_t>(file.size());
  file.insert(file.end(), ea.begin(), ea.end());
  const auto offB = static_cast<std::int64_t>(file.size());
  file.insert(file.end(), eb.begin(), eb.end());
  file.insert(file.end(), 33, 0x5A); // trailing bytes after the contents
  TMemoryStream stream(file);
  // Windows are read in reverse file order to show each one is placed only by its own offset. Both
  // lie between the stub bytes in front and the 33 trailing bytes.
  for (auto [offset, size, plain] : {std::tuple{offB, eb.size(), b}, std::tuple{offA, ea.size(), a}}) {
    // The window's last offset is inclusive, hence offset + size - 1; position 0 is then its first
    // stored byte.
    TSubStream window(stream, false, offset, offset + static_cast<std::int64_t>(size) - 1);
    window.Seek(0, TSeekOrigin::Beginning);
    TMemoryStream out;
    DecipherContents(window, out, key);
    EXPECT_EQ(out.Data(), plain);
  }
}

// The committed fixture was enciphered by an independent AES implementation; every build must
// produce and read exactly these bytes.
TEST(Contents, MatchesTheSharedFixture) {
  // Checks both directions against the fixture, so encoding and decoding must each match it byte
  // for byte.
  const TCipherKey key = KeyOf("00112233445566778899aabbccddeeff");
  const Bytes plain = test::ReadTestData("cipher/plain.bin");
  const Bytes stored = test::ReadTestData("cipher/enciphered.bin");
  ASSERT_EQ(plain.size(), 1000u);
  EXPECT_EQ(Encipher(plain, key), stored);
  EXPECT_EQ(Decipher(stored, key), plain);
}

} // namespace
} // namespace eapack
