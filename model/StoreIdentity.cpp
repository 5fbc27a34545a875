// The block hash of a store file, at once, from parts hashed elsewhere, or as it is written.
#include "model/StoreIdentity.h"

#include <algorithm>

namespace {

// Hashes a store in two levels: each block by itself, then the block hashes in file order into an
// outer hash. Whole buffers, block hashes made elsewhere and streamed pieces share that outer
// step, so the same bytes get the same identity.
void AddBlockHash(CHash64& outer, std::uint64_t blockHash) {
    char le[8];
    // Shifts, not a memory copy, so the result doesn't depend on the machine's byte order.
    for (int i = 0; i < 8; ++i) le[i] = static_cast<char>((blockHash >> (8 * i)) & 0xFF);
    outer.Update(std::string_view(le, 8));
}

}  // namespace

// `out` needs room for BlockCount(bytes.size()) values.
void CStoreIdentity::HashBlocks(std::string_view bytes, std::uint64_t* out) {
    for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
        *out++ = CHash64::Of(bytes.substr(at, kBlockSize));
    }
}

CStoreIdentity CStoreIdentity::FromBlocks(std::uint64_t size,
                                          const std::vector<std::uint64_t>& blocks) {
    CHash64 outer;
    for (const std::uint64_t b : blocks) AddBlockHash(outer, b);
    return CStoreIdentity{size, outer.Digest()};
}

CStoreIdentity CStoreIdentity::Of(std::string_view bytes) {
    std::vector<std::uint64_t> blocks(BlockCount(bytes.size()));
    HashBlocks(bytes, blocks.data());
    return FromBlocks(bytes.size(), blocks);
}

void CStoreIdentityBuilder::Update(std::string_view bytes) {
    m_nSize += bytes.size();
    while (!bytes.empty()) {
        // Never crosses a block's end, so the piece sizes don't affect the hash.
        const std::size_t take = std::min(bytes.size(), CStoreIdentity::kBlockSize - m_nInBlock);
        m_block.Update(bytes.substr(0, take));
        m_nInBlock += take;
        bytes.remove_prefix(take);
        if (m_nInBlock == CStoreIdentity::kBlockSize) {
            AddBlockHash(m_outer, m_block.Digest());
            m_block = CHash64();
            m_nInBlock = 0;
        }
    }
}

CStoreIdentity CStoreIdentityBuilder::Finish() {
    // A size that is a multiple of kBlockSize leaves no open block; hashing an empty one would
    // differ from Of().
    if (m_nInBlock > 0) {
        AddBlockHash(m_outer, m_block.Digest());
        m_block = CHash64();
        m_nInBlock = 0;
    }
    return CStoreIdentity{m_nSize, m_outer.Digest()};
}
