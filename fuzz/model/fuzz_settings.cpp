// Feeds arbitrary bytes to the data.ini reader. A record read whole must write back as
// 49-plus bytes that read again to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Data.h"
#include "model/Stores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CData record;
    const CParseResult r = SettingsFromBytes(bytes, record);
    if (r.m_nKept > kSettingsFieldCount) std::abort();
    if (!r.Complete()) return 0;

    std::string written;
    if (!SettingsToBytes(record, written)) std::abort();
    CData again;
    if (!SettingsFromBytes(written, again).Complete()) std::abort();
    std::string rewritten;
    SettingsToBytes(again, rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
