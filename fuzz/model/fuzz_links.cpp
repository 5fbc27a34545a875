// Feeds arbitrary bytes to the links.dat reader, on one thread and on several. Whatever it
// keeps must write back into a file that reads again to the same links.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/StoreReader.h"
#include "model/Stores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CLinkArray links;
    const CParseResult r = LinksFromBytes(bytes, links);
    if (r.m_nKept != links.size() || (r.Complete() && r.m_nKept != r.m_nExpected)) std::abort();
    // Never more entries reserved than the input could hold.
    if (links.capacity() > size) std::abort();
    // Read on several threads, the same links and the same verdict.
    CLinkArray parallel;
    const CParseResult p = CStoreReader::ParseLinks(bytes, parallel, false, 3, 1);
    if (p.m_eDamage != r.m_eDamage || p.m_nKept != r.m_nKept || p.m_nExpected != r.m_nExpected ||
        parallel.size() != links.size()) {
        std::abort();
    }

    std::string written;
    if (!LinksToBytes(links, written)) std::abort();
    CLinkArray again;
    if (!LinksFromBytes(written, again).Complete() || again.size() != links.size()) std::abort();
    std::string rewritten;
    LinksToBytes(again, rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
