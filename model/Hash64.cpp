// XXH64 as published by its author: four lanes over 32-byte stripes, then the tail and the
// final mix. Checked against the published values in the tests.
#include "model/Hash64.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Computes a 64-bit hash over input that arrives in pieces of whatever size. Update feeds 32-byte
// stripes to the four lanes in m_v and keeps the remainder in m_buffer; between calls fewer than
// 32 bytes wait there. Digest combines the lanes, the total length and the waiting bytes in local
// variables, so it changes no state and more input may follow. The constants and the order of the
// steps define the result: changing one would make stored hashes stop matching.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ull;

inline std::uint64_t Rotl(std::uint64_t x, int r) {
    // `r` must lie between 1 and 63; with 0 the right shift would be by 64, which is undefined.
    return (x << r) | (x >> (64 - r));
}

// Little-endian reads, whatever the machine's order.
inline std::uint64_t Read64(const unsigned char* p) {
    std::uint64_t v;
    // Copied instead of cast, because `p` may stand at an address that is not aligned for the
    // type.
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline std::uint32_t Read32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
    acc += input * kP2;
    acc = Rotl(acc, 31);
    return acc * kP1;
}

inline std::uint64_t MergeRound(std::uint64_t acc, std::uint64_t value) {
    acc ^= Round(0, value);
    return acc * kP1 + kP4;
}

// Consumes whole stripes; returns the bytes used.
std::size_t Stripes(std::uint64_t v[4], const unsigned char* p, std::size_t n) {
    std::size_t used = 0;
    // The lanes are worked on in locals and stored back once after the loop.
    std::uint64_t v1 = v[0], v2 = v[1], v3 = v[2], v4 = v[3];
    while (n - used >= 32) {
        v1 = Round(v1, Read64(p + used));
        v2 = Round(v2, Read64(p + used + 8));
        v3 = Round(v3, Read64(p + used + 16));
        v4 = Round(v4, Read64(p + used + 24));
        used += 32;
    }
    v[0] = v1;
    v[1] = v2;
    v[2] = v3;
    v[3] = v4;
    return used;
}

}  // namespace

void CHash64::Update(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    m_nTotal += n;
    if (m_nBuffered > 0) {
        // Tops up the waiting stripe first, so that the split of the input does not affect the
        // hash: with 20 bytes waiting and 50 arriving, 12 complete the stripe, 32 go straight
        // through and 6 wait.
        const std::size_t take = std::min<std::size_t>(32 - m_nBuffered, n);
        std::memcpy(m_buffer + m_nBuffered, p, take);
        m_nBuffered += take;
        p += take;
        n -= take;
        if (m_nBuffered < 32) return;
        Stripes(m_v, m_buffer, 32);
        m_nBuffered = 0;
    }
    const std::size_t used = Stripes(m_v, p, n);
    std::memcpy(m_buffer, p + used, n - used);
    m_nBuffered = n - used;
}

std::uint64_t CHash64::Digest() const {
    std::uint64_t h;
    // Below 32 bytes no stripe has run, so the lanes still hold their start values and are left
    // out, except for lane 2, which is still 0.
    if (m_nTotal >= 32) {
        h = Rotl(m_v[0], 1) + Rotl(m_v[1], 7) + Rotl(m_v[2], 12) + Rotl(m_v[3], 18);
        for (const std::uint64_t v : m_v) h = MergeRound(h, v);
    } else {
        h = m_v[2] + kP5;  // the seed, 0, plus P5
    }
    h += m_nTotal;
    const unsigned char* p = m_buffer;
    std::size_t n = m_nBuffered;
    // The tail is taken in steps of 8, then 4, then 1: after 45 bytes, 13 wait and are taken as 8
    // + 4 + 1.
    for (; n >= 8; p += 8, n -= 8) {
        h ^= Round(0, Read64(p));
        h = Rotl(h, 27) * kP1 + kP4;
    }
    if (n >= 4) {
        h ^= static_cast<std::uint64_t>(Read32(p)) * kP1;
        h = Rotl(h, 23) * kP2 + kP3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n) {
        h ^= *p * kP5;
        h = Rotl(h, 11) * kP1;
    }
    // The shifts carry high bits down, which the multiplications alone cannot do, so that the low
    // half depends on them too. CJournal's checks keep just that half.
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

std::uint64_t CHash64::Of(std::string_view bytes) {
    CHash64 h;
    h.Update(bytes);
    return h.Digest();
}
