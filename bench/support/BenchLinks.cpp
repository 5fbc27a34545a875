// The link list of the window's benchmarks.
#include "BenchLinks.h"

#include <cstdio>

// Builds a reproducible list: scheme, host, version, file type and state all follow from the index
// through remainders, so the same `n` gives the same links.
CLinkArray MakeBenchLinks(std::size_t n) {
    static const char* const kHosts[] = {"mirror.example.org", "downloads.example.net",
                                         "ftp.files.example.com", "cdn3.example.de"};
    static const char* const kKinds[] = {"tar.gz", "zip", "iso", "pdf", "mp4"};
    static const char* const kErrors[] = {"550 file not found", "connection timed out",
                                          "host unreachable", "disk full"};
    CLinkArray links;
    links.reserve(n);
    char url[160];
    for (std::size_t i = 0; i < n; ++i) {
        // Scheme and file type share i % 5, so every ftp link is a tar.gz. For i = 6: http, the
        // third host, v6, package-0000006 and zip.
        std::snprintf(url, sizeof url, "%s://%s/pub/releases/v%zu/package-%07zu.%s",
                      i % 5 == 0 ? "ftp" : "http", kHosts[i % 4], i % 17, i, kKinds[i % 5]);
        auto link = std::make_unique<CLink>(url, 0, 0, "local");
        link->SetOptions("/home/user/Downloads/kavex", 6, 3, 5);
        link->m_iListID = static_cast<int>(i);
        const int id = static_cast<int>(i + 1000);
        // Remainder 0 falls to the default and keeps the state the constructor and SetOptions
        // left; i = 6 gives remainder 2, finished, with id 1006 and size 1048582.
        switch (i % 4) {
            case 1:
                link->SetState(id, static_cast<int>(i % 900000), "downloading", "no error");
                break;
            case 2:
                link->SetState(id, static_cast<int>(1048576 + i % 9999999), "finished", "no error");
                break;
            case 3:
                link->SetState(id, 0, "finished", kErrors[i % 4]);
                break;
            default:
                break;
        }
        links.push_back(std::move(link));
    }
    return links;
}
