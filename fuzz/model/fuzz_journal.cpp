// Feeds arbitrary bytes to the journal reader: as a whole journal (its header too), and, so
// that the records themselves are reached, as the records behind a header that names the
// list they are replayed over. Whatever the reader applies must leave a list that writes
// and reads back whole, and it never claims more than the bytes hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Journal.h"
#include "model/Stores.h"

namespace {

CLinkArray BaseList() {
    CLinkArray links;
    for (const char* url : {"http://h/eins.zip", "ftp://h/zwei.iso", "http://h/drei/"}) {
        links.push_back(std::make_unique<CLink>(url, 0, 0, "local"));
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    return links;
}

void Check(std::string_view journal, const CStoreIdentity& base) {
    CLinkArray links = BaseList();
    const CJournal::CReplay r = CJournal::Replay(journal, base, links);
    if (r.m_nGoodEnd > journal.size() || r.m_nApplied > r.m_nRecords) std::abort();
    if (r.m_eOutcome != CJournal::CReplay::kApplied && links.size() != 3) std::abort();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i]) std::abort();
    }
    std::string written;
    if (!LinksToBytes(links, written)) return;  // a 4 GiB text cannot come from fuzz input
    CLinkArray again;
    if (!LinksFromBytes(written, again).Complete() || again.size() != links.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string file;
    LinksToBytes(BaseList(), file);
    const CStoreIdentity base = CStoreIdentity::Of(file);
    Check(bytes, base);
    std::string journal;
    CJournal::AppendHeader(journal, base);
    journal.append(bytes);
    Check(journal, base);
    return 0;
}
