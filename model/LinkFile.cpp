// The export formats and the link file reader.
#include "model/LinkFile.h"

#include <cstring>

namespace {

// Writes links out as a plain list of URLs or as an HTML page, and turns the bytes of such a list
// back into URLs and new links. An export is head, links and tail in that order, appended to one
// string; the pieces keep no state between calls, so ranges that follow one another give the same
// bytes as the single pass of ExportBytes. On the way in, UrlsOfLinkFile cuts the bytes into lines
// and keeps those that pass HasLinkPrefix, and NewLocalLink makes a link from one URL.
constexpr const char* kHtmlHead =
    "<html>\r\n<head>\r\n<title>LinkFile</title>\r\n</head>\r\n<body>\r\n";
constexpr const char* kHtmlTail = "</body></html>";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsSelectedForExport(const CLink& link, EExportSelection which) {
    switch (which) {
        case EExportSelection::kAll:
            return true;
        case EExportSelection::kLocal:
            return link.Status() == "local";
        case EExportSelection::kFailed:
            return link.Status() == "finished" && link.Error() != "no error";
    }
    // Reached only by a value outside the enumeration, which then selects no link.
    return false;
}

// `plain` is where the run not yet copied begins: for a<b the "a" is appended at i = 1, then the
// entity, and `plain` becomes 2 for the final "b". The apostrophe is not replaced, so an attribute
// filled with this must stand in double quotes. `text` must not point into `out`, which may move
// as it grows.
void AppendHtmlEscaped(std::string_view text, std::string& out) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(entity);
        plain = i + 1;
    }
    // After a replaced last character `plain` equals the size, and this appends nothing.
    out.append(text.substr(plain));
}

void AppendExportHead(EExportFormat format, std::string& out) {
    if (format == EExportFormat::kHtmlPage) out += kHtmlHead;
}

void AppendExportLinks(const CLinkArray& links, std::size_t from, std::size_t to,
                       EExportSelection which, EExportFormat format, std::string& out) {
    for (std::size_t i = from; i < to && i < links.size(); ++i) {
        const CLink& link = *links[i];
        if (!IsSelectedForExport(link, which)) continue;
        if (format == EExportFormat::kLinkFile) {
            out += link.URL();
        } else if (IsWebLink(link.URL())) {
            out += "<a href=\"";
            AppendHtmlEscaped(link.URL(), out);
            out += "\">";
            AppendHtmlEscaped(link.FileName(), out);
            out += "</a><br>";
        } else {
            // Any other scheme (javascript:, data:, file:) would run or open something from
            // the page: the URL is shown as text only.
            AppendHtmlEscaped(link.URL(), out);
            out += "<br>";
        }
        out += "\r\n";
    }
}

void AppendExportTail(EExportFormat format, std::string& out) {
    if (format == EExportFormat::kHtmlPage) out += kHtmlTail;
}

std::string ExportBytes(const CLinkArray& links, EExportSelection which, EExportFormat format) {
    std::string out;
    AppendExportHead(format, out);
    AppendExportLinks(links, 0, links.size(), which, format, out);
    AppendExportTail(format, out);
    return out;
}

bool IsWebLink(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
           StartsWithNoCase(url, "ftp://");
}

bool HasLinkPrefix(std::string_view text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "ftp://");
}

std::vector<std::string> UrlsOfLinkFile(std::string_view bytes, std::size_t* others) {
    std::vector<std::string> urls;
    if (others != nullptr) *others = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const void* lf = std::memchr(bytes.data() + pos, '\n', bytes.size() - pos);
        const std::size_t end =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data())
                          : bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        // A CR before the LF, or at the very end of the file, is the line's end, not its text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (HasLinkPrefix(line)) {
            urls.emplace_back(line);
        } else if (others != nullptr && !line.empty()) {
            ++*others;
        }
        pos = end + 1;
    }
    return urls;
}

std::unique_ptr<CLink> NewLocalLink(std::string url, const CNewLinkOptions& options) {
    // The state "local" is what makes IsToSubmit true for the new link.
    auto link = std::make_unique<CLink>(std::move(url), 0, 0, "local");
    link->SetOptions(options.m_strDir, options.m_iTries, options.m_iDownloads, options.m_iPriority);
    return link;
}

std::string FileNameOfPath(std::string_view path) {
    // "C:\dl\a.zip" gives "a.zip" and "C:a.zip" does too; a path that ends in a separator gives
    // the empty string.
    const std::size_t sep = path.find_last_of("\\/:");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}
