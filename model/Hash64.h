// XXH64 (seed 0), the 64-bit hash that the journal's checksums and the identity of a
// links.dat are built from: fast enough to hash a whole list at start, and a published
// algorithm, so that another program can check the journal's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The hash of bytes given in any number of pieces; Digest() may be asked at any time.
class CHash64 {
public:
    void Update(std::string_view bytes);
    std::uint64_t Digest() const;

    // The hash of one span at once.
    static std::uint64_t Of(std::string_view bytes);

private:
    std::uint64_t m_v[4] = {0x9E3779B185EBCA87ull + 0xC2B2AE3D27D4EB4Full, 0xC2B2AE3D27D4EB4Full, 0,
                            0 - 0x9E3779B185EBCA87ull};
    unsigned char m_buffer[32] = {};
    std::size_t m_nBuffered = 0;
    std::uint64_t m_nTotal = 0;
};
