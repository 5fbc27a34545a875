// Reading a store file and its link list fast: a long file is read and parsed on several
// threads at once, so that a million links load in about the time the disk needs to hand
// over their bytes. The result is exactly that of reading on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "model/Link.h"
#include "model/StoreIdentity.h"

struct CParseResult;

// Frees a file's bytes; those of a long file (m_nLarge bytes) go back to the system in steps
// that never hold up the page faults of other threads for long.
struct CStoreBytesRelease {
    std::size_t m_nLarge = 0;
    void operator()(char* data) const;
};

class CStoreReader {
public:
    // A file's bytes (not zero-filled before they are read over) and its identity.
    struct CFileBytes {
        std::unique_ptr<char[], CStoreBytesRelease> m_pData;
        std::size_t m_nSize = 0;
        CStoreIdentity m_identity;
        std::string_view View() const { return {m_pData.get(), m_nSize}; }
    };

    // Threads for a long file: 0 picks what the machine offers (at most 8).
    static unsigned DefaultThreads();

    // Reads the whole file and its identity. Returns 0 on success, else the errno value
    // (ENOENT: no file). A file that is not a regular file is refused.
    static int ReadFile(const std::string& path, CFileBytes& bytes, unsigned threads = 0);

    // The link list of links.dat's bytes, as LinksFromBytes (model/Stores.h) describes it;
    // with `rowIds` each link's m_iListID becomes its index instead of the stored value.
    // Lists of at least `minPerThread` links per thread are parsed on up to `threads`.
    static CParseResult ParseLinks(std::string_view bytes, CLinkArray& links, bool rowIds = false,
                                   unsigned threads = 0, std::size_t minPerThread = 16384);

    // Frees a file's bytes on a thread of its own: giving back a large block to the system
    // takes a while that the caller need not wait for.
    static void ReleaseLater(CFileBytes bytes);
};
