// What names one links.dat: its size and a hash of its bytes. A journal names the file it
// applies to this way, so that it is never replayed over another file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/Hash64.h"

struct CStoreIdentity {
    std::uint64_t m_nSize = 0;
    // XXH64 over the XXH64 values (8 bytes each, little-endian) of the file's blocks of
    // kBlockSize bytes in order, the last one shorter; an empty file has no blocks. Blocks,
    // so that a long file can be hashed on several threads at once.
    std::uint64_t m_nHash = 0;

    static constexpr std::size_t kBlockSize = 1 << 20;

    bool operator==(const CStoreIdentity& other) const = default;

    static CStoreIdentity Of(std::string_view bytes);
    // The hash of each block of `bytes`, which starts at a block boundary of its file.
    static void HashBlocks(std::string_view bytes, std::uint64_t* out);
    // The identity from the block hashes of a whole file of `size` bytes.
    static CStoreIdentity FromBlocks(std::uint64_t size, const std::vector<std::uint64_t>& blocks);
    static std::size_t BlockCount(std::uint64_t size) {
        return static_cast<std::size_t>((size + kBlockSize - 1) / kBlockSize);
    }
};

// The identity of a file written in pieces of any size, as they go by.
class CStoreIdentityBuilder {
public:
    void Update(std::string_view bytes);
    CStoreIdentity Finish();

private:
    CHash64 m_block;
    std::size_t m_nInBlock = 0;
    CHash64 m_outer;
    std::uint64_t m_nSize = 0;
};
