// The link file (one URL per line) and the HTML page that the export writes, and the reader
// of link files that the import uses. Bytes in, bytes out: the files are Windows-1252 text
// like every other text of the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Link.h"

// Which links an export takes, by the index of the ticked button in "Welche Links ?".
enum class EExportSelection { kAll = 0, kLocal = 1, kFailed = 2 };
// What an export writes, by the index of the ticked button in "Welches Format ?".
enum class EExportFormat { kLinkFile = 0, kHtmlPage = 1 };

// "alle" takes every link, "lokale" those in state "local", "Fehlerbehaftete" the finished
// ones whose error text is anything but "no error" (the empty text included).
bool IsSelectedForExport(const CLink& link, EExportSelection which);

// An export in pieces, so a long list can be written between other work: the head, then the
// selected links of any ranges in list order, then the tail. Each appends to `out`. The page
// makes a hyperlink of a web link only (IsWebLink); any other URL is a line of text.
void AppendExportHead(EExportFormat format, std::string& out);
void AppendExportLinks(const CLinkArray& links, std::size_t from, std::size_t to,
                       EExportSelection which, EExportFormat format, std::string& out);
void AppendExportTail(EExportFormat format, std::string& out);
// The whole file at once.
std::string ExportBytes(const CLinkArray& links, EExportSelection which, EExportFormat format);

// `text` with & < > " written as entities, so that no URL or file name can add markup or
// script to the page.
void AppendHtmlEscaped(std::string_view text, std::string& out);

// True when the URL begins with "http://", "https://" or "ftp://", ASCII letters in any
// case: the only ones the HTML page makes a hyperlink of.
bool IsWebLink(std::string_view url);

// True when the text begins with "http://" or "ftp://", ASCII letters in any case.
bool HasLinkPrefix(std::string_view text);

// The URL lines of a link file in file order: a line ends at LF, a CR right before it is
// dropped, the last line needs no line end (a CR that ends the file is dropped too). A line is
// taken whole, untrimmed, when it has the link prefix; every other line, empty ones included, is
// skipped (and counted in `others` when it is not empty, if the caller asks).
std::vector<std::string> UrlsOfLinkFile(std::string_view bytes, std::size_t* others = nullptr);

// The download options a new link copies from the settings when it is made.
struct CNewLinkOptions {
    std::string m_strDir;
    int m_iTries = 0;
    int m_iDownloads = 0;
    int m_iPriority = 0;
};
// A link as the intake makes it from a text: state "local", no job yet, the options copied.
std::unique_ptr<CLink> NewLocalLink(std::string url, const CNewLinkOptions& options);

// The last part of a path: what follows its last backslash, slash or colon.
std::string FileNameOfPath(std::string_view path);
