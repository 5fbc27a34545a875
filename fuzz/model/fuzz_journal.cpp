// Feeds arbitrary bytes to the journal reader, read three ways:
//   1. as a whole journal, its header too;
//   2. as the records behind a header that names the list they are replayed over;
//   3. framed: as a description of a links.dat and of records that the fuzzer writes the
//      bodies of, each framed here with its true length and check, so that the replay of
//      hostile records is reached at all (a fuzzed check is almost never right):
//        byte 0    the list: bit 7 set, a links.dat from the input (a 16-bit length, then
//                  its bytes; what the reader keeps of them is the list, the bytes name
//                  it); else (byte 0 & 15) links made here
//        byte 1    bit 0 set: the header names another links.dat, so that only a "folded"
//                  record can make the journal apply
//        then      records: a 16-bit length n and n bytes of body, until the input ends; a
//                  rest shorter than its length goes on unframed, as a torn tail. A body of
//                  kind "folded" is rewritten to name a file and an offset of the input's
//                  choosing: its second byte picks the file (bit 0: the list's, else the
//                  body's own bytes) and the offset (bits 1-2: a record's start, picked by
//                  the third byte, that start plus one, the journal's end, or the body's
//                  own number; bit 3 keeps the body's length as it came).
// Whatever the reader applies must leave a list that writes and reads back whole; it never
// claims more than the bytes hold, accepts every record framed whole, and cutting the journal
// where it says the good records end replays to the same list with nothing dropped.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/Hash64.h"
#include "model/Journal.h"
#include "model/Stores.h"

namespace {

CLinkArray BaseList(std::size_t n = 3) {
    static const char* const kUrls[] = {"http://h/eins.zip", "ftp://h/zwei.iso", "http://h/drei/"};
    CLinkArray links;
    for (std::size_t i = 0; i < n; ++i) {
        links.push_back(std::make_unique<CLink>(kUrls[i % 3], static_cast<int>(i), 0,
                                                i % 2 == 0 ? "local" : "downloading"));
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    return links;
}

CLinkArray Copy(const CLinkArray& links) {
    CLinkArray copy;
    for (const auto& link : links) copy.push_back(std::make_unique<CLink>(*link));
    return copy;
}

std::string Bytes(const CLinkArray& links) {
    std::string bytes;
    LinksToBytes(links, bytes);
    return bytes;
}

CJournal::CReplay Check(std::string_view journal, const CStoreIdentity& base,
                        const CLinkArray& start) {
    CLinkArray links = Copy(start);
    const CJournal::CReplay r = CJournal::Replay(journal, base, links);
    if (r.m_nGoodEnd > journal.size() || r.m_nApplied > r.m_nRecords) std::abort();
    if (r.m_eOutcome != CJournal::CReplay::kApplied && links.size() != start.size()) std::abort();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i]) std::abort();
    }
    std::string written;
    if (!LinksToBytes(links, written)) return r;  // a 4 GiB text cannot come from fuzz input
    CLinkArray again;
    if (!LinksFromBytes(written, again).Complete() || again.size() != links.size()) std::abort();

    // What the start-up keeps of a journal with a bad end is the part before it: that part
    // must replay to the same list, whole.
    if (r.m_eOutcome == CJournal::CReplay::kApplied && !r.m_bFromFold &&
        r.m_eEnd != CJournal::CReplay::kComplete) {
        CLinkArray cut = Copy(start);
        const CJournal::CReplay c =
            CJournal::Replay(journal.substr(0, static_cast<std::size_t>(r.m_nGoodEnd)), base, cut);
        if (c.m_eOutcome != CJournal::CReplay::kApplied ||
            c.m_eEnd != CJournal::CReplay::kComplete || c.m_nApplied != r.m_nApplied ||
            Bytes(cut) != written) {
            std::abort();
        }
    }
    return r;
}

// Reads the framed mode's input from the front.
class CInput {
public:
    explicit CInput(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Left() const { return m_bytes.size() - m_nAt; }
    std::uint8_t Byte() { return Left() > 0 ? static_cast<std::uint8_t>(m_bytes[m_nAt++]) : 0; }
    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    // Up to n bytes (fewer when the input ends first).
    std::string_view Take(std::size_t n) {
        const std::string_view part = m_bytes.substr(m_nAt, std::min(n, Left()));
        m_nAt += part.size();
        return part;
    }

private:
    std::string_view m_bytes;
    std::size_t m_nAt = 0;
};

void PutLE(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLE(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        const std::size_t p = at + static_cast<std::size_t>(i);
        v = (v << 8) | (p < bytes.size() ? static_cast<unsigned char>(bytes[p]) : 0u);
    }
    return v;
}

void AppendFramed(std::string& journal, std::string_view body) {
    PutLE(journal, body.size(), 4);
    PutLE(journal, CHash64::Of(body) & 0xFFFFFFFFu, 4);
    journal.append(body);
}

// A "folded" record that names a file and an offset as the fuzzer chose them.
std::string FoldedBody(std::string_view fuzzed, const CStoreIdentity& base,
                       const std::vector<std::uint64_t>& starts, std::uint64_t end) {
    const std::uint8_t choice = static_cast<std::uint8_t>(GetLE(fuzzed, 1, 1));
    const std::uint8_t pick = static_cast<std::uint8_t>(GetLE(fuzzed, 2, 1));
    const CStoreIdentity named =
        (choice & 1) != 0 ? base : CStoreIdentity{GetLE(fuzzed, 3, 8), GetLE(fuzzed, 11, 8)};
    // The record's own start counts too: a fold that names itself.
    const std::uint64_t start =
        pick % (starts.size() + 1) < starts.size() ? starts[pick % (starts.size() + 1)] : end;
    std::uint64_t from = 0;
    switch ((choice >> 1) & 3) {
        case 0:
            from = start;
            break;
        case 1:
            from = start + 1;  // inside a record: no boundary
            break;
        case 2:
            from = end + 8 + 25;  // behind the folded record itself
            break;
        default:
            from = GetLE(fuzzed, 19, 8);
            break;
    }
    std::string body(1, static_cast<char>(CJournal::kFolded));
    PutLE(body, named.m_nSize, 8);
    PutLE(body, named.m_nHash, 8);
    PutLE(body, from, 8);
    if ((choice & 8) != 0) {
        body.resize(fuzzed.size(), '\0');  // the length as it came: too short or too long
    }
    return body;
}

void Framed(std::string_view bytes) {
    CInput in(bytes);
    const std::uint8_t list = in.Byte();
    const std::uint8_t header = in.Byte();
    std::string file;
    CLinkArray links;
    if ((list & 0x80) != 0) {
        file = std::string(in.Take(in.Word()));
        LinksFromBytes(file, links, ELinkIds::kRowIndex);
    } else {
        links = BaseList(list & 15);
        file = Bytes(links);
    }
    const CStoreIdentity base = CStoreIdentity::Of(file);
    const CStoreIdentity other{base.m_nSize + 1, ~base.m_nHash};
    std::string journal;
    CJournal::AppendHeader(journal, (header & 1) != 0 ? other : base);
    std::vector<std::uint64_t> starts;
    bool torn = false;
    while (in.Left() > 0) {
        const std::size_t n = in.Word();
        const std::string_view body = in.Take(n);
        if (body.size() < n) {
            // Cut by the input's end: written as it stands, like a record a crash cut.
            PutLE(journal, n, 4);
            journal.append(body);
            torn = true;
            break;
        }
        if (body.empty()) continue;  // no record has an empty body
        std::string record(body);
        if (static_cast<std::uint8_t>(record[0]) == CJournal::kFolded) {
            record = FoldedBody(body, base, starts, journal.size());
        }
        starts.push_back(journal.size());
        AppendFramed(journal, record);
    }
    const CJournal::CReplay r = Check(journal, base, links);
    // Every record framed whole passes the scan, whatever its body.
    if (r.m_eOutcome != CJournal::CReplay::kBadHeader &&
        (torn ? r.m_nRecords < starts.size() : r.m_nRecords != starts.size())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CLinkArray start = BaseList();
    const CStoreIdentity base = CStoreIdentity::Of(Bytes(start));
    Check(bytes, base, start);
    std::string journal;
    CJournal::AppendHeader(journal, base);
    journal.append(bytes);
    Check(journal, base, start);
    Framed(bytes);
    return 0;
}
