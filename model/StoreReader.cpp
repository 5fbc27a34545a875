// Parallel reading: the file in ranges of whole identity blocks, one thread each; the links
// in ranges of records after one quick pass that finds where each range starts and checks
// the whole file's form, so that every thread's records are known to be whole.
#include "model/StoreReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "model/Archive.h"
#include "model/OnThreads.h"
#include "model/Stores.h"
#include "model/Wipe.h"

namespace {

constexpr unsigned kMaxThreads = 8;
// Below this a file is read on the calling thread: starting threads would cost more.
constexpr std::size_t kParallelReadBytes = 4u << 20;
// Offsets of every kStride-th record are noted by the first pass; ranges start there.
constexpr std::size_t kStride = 1024;

// The smallest record a link can have: six ints, five empty strings, the reget int, and
// the 2-byte class reference before it. Bounds what a count may reserve.
constexpr std::size_t kMinLinkBytes = 2 + 6 * 4 + 5 * 1 + 4;

// While the threads allocate a long list, each from its own arena, the heaps grow in large
// steps: growing one in the usual small steps takes the process's memory-map lock, and every
// page fault of the other threads then waits for it. Restored afterwards.
class CLargeHeapSteps {
public:
    CLargeHeapSteps() {
#if defined(__GLIBC__)
        ::mallopt(M_TOP_PAD, 64 << 20);
#endif
    }
    ~CLargeHeapSteps() {
#if defined(__GLIBC__)
        ::mallopt(M_TOP_PAD, 128 << 10);  // glibc's default
#endif
    }
};

int ReadSequentially(int fd, CStoreReader::CFileBytes& bytes, std::size_t hint) {
    std::size_t capacity = hint > 0 ? hint + 1 : 4096;
    bytes.m_pData.reset(new char[capacity]);
    bytes.m_nSize = 0;
    for (;;) {
        if (bytes.m_nSize == capacity) {
            capacity *= 2;
            decltype(bytes.m_pData) grown(new char[capacity]);
            std::memcpy(grown.get(), bytes.m_pData.get(), bytes.m_nSize);
            // The file grew while it was read (rare): the block given back may hold a
            // password of an old data.ini.
            WipeBytes(bytes.m_pData.get(), bytes.m_nSize);
            bytes.m_pData = std::move(grown);
        }
        const ssize_t n = ::pread(fd, bytes.m_pData.get() + bytes.m_nSize, capacity - bytes.m_nSize,
                                  static_cast<off_t>(bytes.m_nSize));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        bytes.m_nSize += static_cast<std::size_t>(n);
    }
    bytes.m_identity = CStoreIdentity::Of(bytes.View());
    return 0;
}

// Reads [from, to) of the file at its place in the buffer; 0, an errno value, or -1 when the
// file ended early (it shrank meanwhile).
int ReadRange(int fd, char* buffer, std::size_t from, std::size_t to) {
    while (from < to) {
        const ssize_t n = ::pread(fd, buffer + from, to - from, static_cast<off_t>(from));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return -1;
        from += static_cast<std::size_t>(n);
    }
    return 0;
}

// Steps over one link object as LinksFromBytes would read it. False with `damage` set when
// the object is not whole or not of the expected form.
bool SkipLinkObject(CArchiveReader& ar, bool first, CParseResult::EDamage& damage) {
    CArchiveTag tag;
    if (!ar.ReadTag(tag)) {
        damage = CParseResult::kTruncated;
        return false;
    }
    const bool expected = first ? tag.m_eKind == CArchiveTag::kNewClass &&
                                      tag.m_wSchema == kLinkSchema &&
                                      tag.m_strClassName == kLinkClassName
                                : tag.m_eKind == CArchiveTag::kClassRef && tag.m_nNumber == 1;
    if (!expected) {
        damage = CParseResult::kBadForm;
        return false;
    }
    // Six ints, five strings, one int: the record of CLink::Serialize.
    if (!ar.Skip(24) || !ar.SkipString() || !ar.SkipString() || !ar.SkipString() ||
        !ar.SkipString() || !ar.SkipString() || !ar.Skip(4)) {
        damage = CParseResult::kTruncated;
        return false;
    }
    return true;
}

// Reads `n` link objects from `ar` into links[at..at+n); false if one is not whole.
bool ReadLinkObjects(CArchiveReader& ar, CLinkArray& links, std::size_t at, std::size_t n,
                     bool rowIds) {
    for (std::size_t i = at; i < at + n; ++i) {
        CArchiveTag tag;
        auto link = std::make_unique<CLink>();
        if (!ar.ReadTag(tag) || !link->Serialize(ar)) return false;
        if (rowIds) link->m_iListID = static_cast<int>(i);
        links[i] = std::move(link);
    }
    return true;
}

}  // namespace

unsigned CStoreReader::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, kMaxThreads);
}

int CStoreReader::ReadFile(const std::string& path, CFileBytes& bytes, unsigned threads) {
    // O_NONBLOCK: a fifo in place of a store must not hold the start-up waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    if (threads == 0) threads = DefaultThreads();
    const std::size_t blocks = CStoreIdentity::BlockCount(size);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, blocks));
    int err = 0;
    if (size < kParallelReadBytes || threads < 2) {
        err = ReadSequentially(fd, bytes, size);
        ::close(fd);
        return err;
    }
    // Each thread reads whole blocks and hashes each one while it is still in the cache.
    bytes.m_pData = decltype(bytes.m_pData)(new char[size], CStoreBytesRelease{size});
    bytes.m_nSize = size;
    std::vector<std::uint64_t> hashes(blocks);
    std::atomic<int> failure{0};
    OnThreads(threads, [&](unsigned t) {
        const std::size_t firstBlock = blocks * t / threads;
        const std::size_t endBlock = blocks * (t + 1) / threads;
        for (std::size_t b = firstBlock; b < endBlock && failure.load() == 0; ++b) {
            const std::size_t from = b * CStoreIdentity::kBlockSize;
            const std::size_t to = std::min(size, from + CStoreIdentity::kBlockSize);
            if (const int e = ReadRange(fd, bytes.m_pData.get(), from, to); e != 0) {
                failure.store(e);
                return;
            }
            CStoreIdentity::HashBlocks(std::string_view(bytes.m_pData.get() + from, to - from),
                                       &hashes[b]);
        }
    });
    // A file that changed its length while it was read: once more, from its start.
    char probe;
    if (failure.load() == 0 && ::pread(fd, &probe, 1, static_cast<off_t>(size)) == 0) {
        bytes.m_identity = CStoreIdentity::FromBlocks(size, hashes);
    } else if (failure.load() > 0) {
        err = failure.load();
    } else {
        err = ReadSequentially(fd, bytes, size);
    }
    ::close(fd);
    return err;
}

CParseResult CStoreReader::ParseLinks(std::string_view bytes, CLinkArray& links, bool rowIds,
                                      unsigned threads, std::size_t minPerThread) {
    links.clear();
    CArchiveReader ar(bytes);
    CParseResult r;
    std::uint32_t count = 0;
    if (!ar.ReadCount(count)) {
        r.m_eDamage = CParseResult::kTruncated;
        return r;
    }
    r.m_nExpected = count;

    // First pass: the form of every object, and where every kStride-th one starts.
    std::vector<std::size_t> starts;
    starts.reserve(std::min<std::size_t>(count, ar.Remaining() / kMinLinkBytes) / kStride + 1);
    const std::size_t origin = ar.Position();
    std::size_t whole = 0;
    {
        CArchiveReader scan(bytes.substr(origin));
        for (; whole < count; ++whole) {
            if (whole % kStride == 0) starts.push_back(origin + scan.Position());
            if (!SkipLinkObject(scan, whole == 0, r.m_eDamage)) break;
        }
    }
    r.m_nKept = whole;
    if (whole == 0) return r;

    // Second pass: the links themselves, each thread a run of strides.
    if (threads == 0) threads = DefaultThreads();
    const std::size_t strides = (whole + kStride - 1) / kStride;
    threads = static_cast<unsigned>(std::clamp<std::size_t>(
        std::min<std::size_t>(threads, whole / std::max<std::size_t>(minPerThread, 1)), 1,
        strides));
    links.resize(whole);
    std::atomic<bool> failed{false};
    auto part = [&](unsigned t) {
        const std::size_t firstStride = strides * t / threads;
        const std::size_t endStride = strides * (t + 1) / threads;
        const std::size_t from = firstStride * kStride;
        const std::size_t to = std::min(whole, endStride * kStride);
        if (from >= to) return;
        CArchiveReader records(bytes.substr(starts[firstStride]));
        if (!ReadLinkObjects(records, links, from, to - from, rowIds)) failed.store(true);
    };
    if (threads > 1) {
        const CLargeHeapSteps steps;
        OnThreads(threads, part);
    } else {
        part(0);
    }
    if (failed.load()) {
        // The first pass said every object is whole: this cannot happen. Keep nothing
        // rather than a list with holes.
        links.clear();
        r.m_nKept = 0;
        r.m_eDamage = CParseResult::kTruncated;
    }
    return r;
}

void CStoreBytesRelease::operator()(char* data) const {
    // A long file's pages are emptied in steps before the block goes back to the allocator:
    // unmapping a large range at once holds the process's memory map for writing, and every
    // page fault of the window would wait for it.
    constexpr std::size_t kStep = 8u << 20;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + m_nLarge) / page * page;
    for (std::uintptr_t at = begin; at < end; at += kStep) {
        ::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kStep, end - at),
                  MADV_DONTNEED);
    }
    delete[] data;
}

void CStoreReader::ReleaseLater(CFileBytes bytes) {
    if (bytes.m_nSize < kParallelReadBytes) return;  // small: freed here and now
    std::thread([data = std::move(bytes.m_pData)]() mutable { data.reset(); }).detach();
}
