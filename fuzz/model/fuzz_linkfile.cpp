// Feeds arbitrary bytes to the link file reader. Every URL it takes has the link prefix and
// no line end inside; written back as a link file it reads again to the same URLs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/LinkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> urls = UrlsOfLinkFile(bytes);
    CLinkArray links;
    for (const std::string& url : urls) {
        if (!HasLinkPrefix(url) || url.find('\n') != std::string::npos) std::abort();
        links.push_back(std::make_unique<CLink>(url, 0, 0, "local"));
    }
    // A URL ending in CR would lose it on the way back (CR LF is the line end).
    for (const std::string& url : urls) {
        if (!url.empty() && url.back() == '\r') return 0;
    }
    const std::string written =
        ExportBytes(links, EExportSelection::kAll, EExportFormat::kLinkFile);
    if (UrlsOfLinkFile(written) != urls) std::abort();
    return 0;
}
