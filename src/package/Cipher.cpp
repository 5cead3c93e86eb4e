/*
 * Wraps BearSSL's AES-128 block code into an in-place ECB cipher, then builds the packaged-file
 * format on top of it. The format is whole 16-byte blocks, and the last block holds 0 to 15 data
 * bytes with their count in its final byte. TAesEcb chooses the AES-NI or the constant-time code
 * when it is built and keeps round keys for both directions. DecipherContents and EncipherContents
 * stream through it in 64 KiB chunks, and each makes its own TAesEcb from the key.
 */
#include "package/Cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <bearssl_block.h>
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define EAPACK_AESNI 1
#endif

namespace eapack {

// BearSSL offers ECB only through its CBC interface: CBC with a zero IV deciphers block i to
// D(C_i) ^ C_(i-1), so XOR-ing each block after the first with the ciphertext before it gives D(C_i).
// With AES-NI, deciphering instead runs eight independent blocks at a time over BearSSL's own round
// keys: the blocks do not chain, so the processor's AES units stay busy and no copy is needed.
// Enciphering (the authoring tool only) goes one block at a time through CBC with a zero IV.
struct TAesEcb::TState {
  const br_block_cbcdec_class *DecClass = nullptr;
  const br_block_cbcenc_class *EncClass = nullptr;
  br_aes_gen_cbcdec_keys Dec{};
  br_aes_gen_cbcenc_keys Enc{};
  bool AesNi = false;
  std::vector<std::uint8_t> Copy;
};

namespace {
#ifdef EAPACK_AESNI
// Runs AES-128 decryption directly on the round keys stored by BearSSL's x86ni CBC decryptor, read
// as eleven 16-byte keys. It XORs in the first key, does nine aesdec rounds and then one
// aesdeclast. The first loop works on eight blocks at once; the second finishes the 0 to 7 blocks
// left over.
__attribute__((target("sse2,aes"))) void DecryptEcbAesNi(const unsigned char *roundKeys, std::uint8_t *data,
                                                         std::size_t blocks) {
  __m128i k[11];
  for (int r = 0; r <= 10; ++r)
    k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(roundKeys + 16 * r));
  auto *p = reinterpret_cast<__m128i *>(data);
  std::size_t b = 0;
  for (; b + 8 <= blocks; b += 8) {
    __m128i x[8];
    for (int j = 0; j < 8; ++j)
      x[j] = _mm_xor_si128(_mm_loadu_si128(p + b + j), k[0]);
    for (int r = 1; r < 10; ++r)
      for (__m128i &block : x)
        block = _mm_aesdec_si128(block, k[r]);
    for (int j = 0; j < 8; ++j)
      _mm_storeu_si128(p + b + j, _mm_aesdeclast_si128(x[j], k[10]));
  }
  for (; b < blocks; ++b) {
    __m128i x = _mm_xor_si128(_mm_loadu_si128(p + b), k[0]);
    for (int r = 1; r < 10; ++r)
      x = _mm_aesdec_si128(x, k[r]);
    _mm_storeu_si128(p + b, _mm_aesdeclast_si128(x, k[10]));
  }
}
#endif

// out[i] ^= in[i], eight bytes at a time (the two never overlap).
void XorBlocks(std::uint8_t *__restrict out, const std::uint8_t *__restrict in, std::size_t bytes) {
  // The byte count must be a multiple of 8. memcpy lets the buffers sit at any alignment.
  for (std::size_t i = 0; i < bytes; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, out + i, 8);
    std::memcpy(&b, in + i, 8);
    a ^= b;
    std::memcpy(out + i, &a, 8);
  }
}
} // namespace

// BearSSL returns no vtable when the processor lacks AES-NI.
bool TAesEcb::AesNiAvailable() { return br_aes_x86ni_cbcdec_get_vtable() != nullptr; }

TAesEcb::TAesEcb(const TCipherKey &key, TAesImplementation implementation) : State_(new TState) {
  // ConstantTime never uses AES-NI. Best uses it only where it exists, and AesNi requires it.
  bool useNi = implementation != TAesImplementation::ConstantTime && AesNiAvailable();
  if (implementation == TAesImplementation::AesNi && !useNi) {
    delete State_;
    throw ECipherException("AES-NI is not available on this processor");
  }
  State_->AesNi = useNi;
  State_->DecClass = useNi ? br_aes_x86ni_cbcdec_get_vtable() : &br_aes_ct_cbcdec_vtable;
  State_->EncClass = useNi ? br_aes_x86ni_cbcenc_get_vtable() : &br_aes_ct_cbcenc_vtable;
  // Both directions get their keys here, so one object can both encrypt and decrypt.
  State_->DecClass->init(&State_->Dec.vtable, key.data(), key.size());
  State_->EncClass->init(&State_->Enc.vtable, key.data(), key.size());
}

TAesEcb::~TAesEcb() { delete State_; }

bool TAesEcb::UsesAesNi() const { return State_->AesNi; }

void TAesEcb::Decrypt(std::uint8_t *data, std::size_t blocks) {
  if (blocks == 0)
    return;
#ifdef EAPACK_AESNI
  if (State_->AesNi) {
    DecryptEcbAesNi(State_->Dec.c_x86ni.skey.skni, data, blocks);
    return;
  }
#endif
  const std::size_t bytes = blocks * 16;
  std::vector<std::uint8_t> &copy = State_->Copy;
  // The scratch copy only grows and is reused by later calls on the same object.
  if (copy.size() < bytes)
    copy.resize(bytes);
  std::memcpy(copy.data(), data, bytes);
  std::uint8_t iv[16] = {};
  // The run is in place and also changes iv. Only the first block gets a correct result from the
  // zero IV.
  State_->DecClass->run(&State_->Dec.vtable, iv, data, bytes);
  // With 3 blocks, CBC leaves D(C1)^C0 and D(C2)^C1. XOR-ing bytes 16 to 47 with copy bytes 0 to
  // 31, which hold C0 and C1, leaves D(C1) and D(C2).
  XorBlocks(data + 16, copy.data(), bytes - 16);
}

void TAesEcb::Encrypt(std::uint8_t *data, std::size_t blocks) {
  for (std::size_t b = 0; b < blocks; ++b) {
    // The IV is set to zero again on every block because the CBC run overwrites it. Encrypting one
    // block with a zero IV gives E(P).
    std::uint8_t iv[16] = {};
    State_->EncClass->run(&State_->Enc.vtable, iv, data + b * 16, 16);
  }
}

namespace {
constexpr std::size_t kChunk = 64 * 1024; // a multiple of 16

[[noreturn]] void InvalidFormat() { throw ECipherException("Invalid file format"); }
} // namespace

void DecipherContents(TStream &source, TStream &target, const TCipherKey &key) {
  TAesEcb aes(key);
  const std::int64_t size = source.GetSize() - source.GetPosition();
  // The last block is kept back for the count step. A 48-byte source, for example, gives 2 full
  // blocks followed by the final one.
  std::int64_t fullBlocks = size / 16 - 1;
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::clamp<std::int64_t>(fullBlocks * 16, 16, kChunk)));
  while (fullBlocks > 0) {
    const std::int64_t n = std::min<std::int64_t>(fullBlocks, kChunk / 16);
    const std::int64_t got = source.Read(buffer.data(), n * 16);
    const std::int64_t whole = got / 16;
    // The whole blocks from a short read are deciphered and written before the check below raises.
    aes.Decrypt(buffer.data(), static_cast<std::size_t>(whole));
    target.WriteBuffer(buffer.data(), whole * 16);
    if (whole != n)
      InvalidFormat();
    fullBlocks -= n;
  }
  if (source.Read(buffer.data(), 16) != 16)
    InvalidFormat();
  aes.Decrypt(buffer.data(), 1);
  // The final block's last byte holds its data count. The encipherer writes the remaining 0 to 15
  // there, so any larger value fails.
  const std::uint8_t count = buffer[15];
  if (count > 15)
    InvalidFormat();
  target.WriteBuffer(buffer.data(), count);
}

std::int64_t EncipherContents(TStream &source, std::int64_t count, TStream &target, const TCipherKey &key) {
  TAesEcb aes(key);
  std::vector<std::uint8_t> buffer(kChunk);
  std::int64_t remaining = count;
  std::int64_t written = 0;
  while (remaining >= 16) {
    // kChunk is a multiple of 16, so n always covers whole blocks.
    const std::int64_t n = std::min<std::int64_t>(remaining / 16 * 16, kChunk);
    source.ReadBuffer(buffer.data(), n);
    aes.Encrypt(buffer.data(), static_cast<std::size_t>(n / 16));
    target.WriteBuffer(buffer.data(), n);
    remaining -= n;
    written += n;
  }
  // With count 37, the loop writes 32 bytes and leaves 5. This block then takes those 5 bytes,
  // zeros, and 5 in byte 15, giving 48 bytes, which matches EncipheredSize(37). A count of 32
  // still adds a block that holds only its count 0.
  std::uint8_t last[16] = {};
  source.ReadBuffer(last, remaining);
  last[15] = static_cast<std::uint8_t>(remaining);
  aes.Encrypt(last, 1);
  target.WriteBuffer(last, 16);
  return written + 16;
}

} // namespace eapack
