// The export's link file and HTML page, and the import's reader, on bytes.
#include "model/LinkFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks both directions of the link exchange on byte strings in memory, without touching a file.
// Links built here go through the export as a plain link file or an HTML page, for a chosen
// selection, and the result is compared byte for byte. The reader is fed hand-written files and
// then the export's own output, which ties the two together: a link file gives its URLs back, a
// page gives none. The remaining tests cover the export done in pieces, the file name taken from a
// path, and the new link made from a URL and options.
std::unique_ptr<CLink> Link(const std::string& url, const std::string& state = "local",
                            const std::string& error = "") {
    auto link = std::make_unique<CLink>(url, 0, 0, "local");
    // A plain local link is left as the constructor made it; any other state, or an error text,
    // goes through SetState, which also gives it the ID 7.
    if (state != "local" || !error.empty()) link->SetState(7, 0, state, error);
    return link;
}

// Compared byte for byte, CR LF line ends included. The closing "</body></html>" that the tests
// append has no line end after it.
const char kHead[] = "<html>\r\n<head>\r\n<title>LinkFile</title>\r\n</head>\r\n<body>\r\n";

// The list of the selection table: one link of each kind that the choices tell apart.
CLinkArray SelectionList() {
    // The order matters, since the expected exports list the URLs in it. The three finished links
    // differ only in their error text, which is what the failed selection goes by; the reget link
    // belongs to neither the local nor the failed ones.
    CLinkArray links;
    links.push_back(Link("http://h/local.zip"));
    links.push_back(Link("http://h/downloading.zip", "downloading", "no error"));
    links.push_back(Link("http://h/finished-ok.zip", "finished", "no error"));
    links.push_back(Link("http://h/finished-empty-error.zip", "finished", ""));
    links.push_back(Link("http://h/finished-failed.zip", "finished", "550 not found"));
    links.push_back(Link("http://h/reget.zip", "reget", ""));
    links.push_back(Link("ftp://h/dir/", "local"));
    return links;
}

struct ExportCase {
    const char* name;
    EExportSelection which;
    EExportFormat format;
    std::string expected;
};

std::string Row(const std::string& url, const std::string& name) {
    return "<a href=\"" + url + "\">" + name + "</a><br>\r\n";
}

TEST(LinkFileTest, ExportWritesTheSelectedLinksInListOrder) {
    // Failed means finished with an error text other than "no error": of the three finished links,
    // the one with the empty text and the one with "550 not found" are taken. Links still
    // downloading or in state reget appear only under kAll.
    const ExportCase cases[] = {
        {"all as link file", EExportSelection::kAll, EExportFormat::kLinkFile,
         "http://h/local.zip\r\nhttp://h/downloading.zip\r\nhttp://h/finished-ok.zip\r\n"
         "http://h/finished-empty-error.zip\r\nhttp://h/finished-failed.zip\r\n"
         "http://h/reget.zip\r\nftp://h/dir/\r\n"},
        {"local ones", EExportSelection::kLocal, EExportFormat::kLinkFile,
         "http://h/local.zip\r\nftp://h/dir/\r\n"},
        {"failed ones: an empty error counts, no error does not", EExportSelection::kFailed,
         EExportFormat::kLinkFile,
         "http://h/finished-empty-error.zip\r\nhttp://h/finished-failed.zip\r\n"},
        {"local ones as a page; a URL ending in / shows no text", EExportSelection::kLocal,
         EExportFormat::kHtmlPage,
         std::string(kHead) + Row("http://h/local.zip", "local.zip") + Row("ftp://h/dir/", "") +
             "</body></html>"},
    };
    const CLinkArray links = SelectionList();
    for (const ExportCase& c : cases) {
        EXPECT_EQ(ExportBytes(links, c.which, c.format), c.expected) << c.name;
    }
}

TEST(LinkFileTest, AnEmptyListGivesAnEmptyFileOrTheBarePage) {
    const CLinkArray none;
    EXPECT_EQ(ExportBytes(none, EExportSelection::kAll, EExportFormat::kLinkFile), "");
    EXPECT_EQ(ExportBytes(none, EExportSelection::kAll, EExportFormat::kHtmlPage),
              std::string(kHead) + "</body></html>");
    // A selection that takes nothing is the same.
    const CLinkArray links = SelectionList();
    // The list is not empty here, but its one link is local and so not a failed one.
    CLinkArray local;
    local.push_back(Link("http://h/a.zip"));
    EXPECT_EQ(ExportBytes(local, EExportSelection::kFailed, EExportFormat::kLinkFile), "");
}

TEST(LinkFileTest, ThePageEscapesMarkupInUrlAndNameWhileTheLinkFileKeepsTheBytes) {
    CLinkArray links;
    // The quotes would end the href attribute early and the angle brackets would open a tag if
    // they were written raw. The last slash stands before "<img", so the visible name is markup
    // itself and needs escaping as well. Each character is escaped once: a quote becomes &quot;
    // and not &amp;quot;.
    links.push_back(Link("http://h/a\"onmouseover=\"alert(1)&x=<b>/<img src=x onerror=alert(2)>"));
    const std::string url(links[0]->URL());
    EXPECT_EQ(ExportBytes(links, EExportSelection::kAll, EExportFormat::kHtmlPage),
              std::string(kHead) +
                  "<a href=\"http://h/a&quot;onmouseover=&quot;alert(1)&amp;x=&lt;b&gt;/"
                  "&lt;img src=x onerror=alert(2)&gt;\">&lt;img src=x onerror=alert(2)&gt;</a>"
                  "<br>\r\n</body></html>");
    EXPECT_EQ(ExportBytes(links, EExportSelection::kAll, EExportFormat::kLinkFile), url + "\r\n");
}

// The command window's Get takes any text as a URL: only web links become hyperlinks, so no
// page the export writes runs a script or opens a local file on a click.
TEST(LinkFileTest, ThePageLinksWebUrlsOnlyAndShowsEveryOtherAsText) {
    struct Case {
        const char* url;
        std::string line;
    };
    const Case cases[] = {
        {"http://h/a.iso", Row("http://h/a.iso", "a.iso")},
        {"HTTPS://h/a.iso", Row("HTTPS://h/a.iso", "a.iso")},
        {"Ftp://h/pub/a.iso", Row("Ftp://h/pub/a.iso", "a.iso")},
        {"javascript:alert(1)//a.iso", "javascript:alert(1)//a.iso<br>\r\n"},
        {"JavaScript:alert(\"<x>\")//a.iso",
         "JavaScript:alert(&quot;&lt;x&gt;&quot;)//a.iso<br>\r\n"},
        {" http://h/a.iso", " http://h/a.iso<br>\r\n"},
        {"data:text/html,<script>alert(1)</script>",
         "data:text/html,&lt;script&gt;alert(1)&lt;/script&gt;<br>\r\n"},
        {"file:///etc/passwd", "file:///etc/passwd<br>\r\n"},
        {"http:/h/a.iso", "http:/h/a.iso<br>\r\n"},
    };
    for (const Case& c : cases) {
        CLinkArray links;
        links.push_back(Link(c.url));
        EXPECT_EQ(ExportBytes(links, EExportSelection::kAll, EExportFormat::kHtmlPage),
                  std::string(kHead) + c.line + "</body></html>")
            << c.url;
        // The link file keeps every URL as it is.
        EXPECT_EQ(ExportBytes(links, EExportSelection::kAll, EExportFormat::kLinkFile),
                  std::string(c.url) + "\r\n");
    }
}

TEST(LinkFileTest, PiecesMakeTheSameFileAsOneGo) {
    const CLinkArray links = SelectionList();
    for (const EExportFormat format : {EExportFormat::kLinkFile, EExportFormat::kHtmlPage}) {
        std::string pieces;
        AppendExportHead(format, pieces);
        // Seven links in steps of three give the ranges 0 to 3, 3 to 6 and 6 to 9. The last end
        // lies past the list, so AppendExportLinks has to stop at the list's size; head and tail
        // are each added once, around the pieces.
        for (std::size_t i = 0; i < links.size(); i += 3) {
            AppendExportLinks(links, i, i + 3, EExportSelection::kAll, format, pieces);
        }
        AppendExportTail(format, pieces);
        EXPECT_EQ(pieces, ExportBytes(links, EExportSelection::kAll, format));
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> urls;
};

TEST(LinkFileTest, TheReaderTakesUrlLinesWholeAndSkipsTheRest) {
    const ReadCase cases[] = {
        {"CR LF", "http://a/1\r\nftp://b/2\r\n", {"http://a/1", "ftp://b/2"}},
        {"LF", "http://a/1\nftp://b/2\n", {"http://a/1", "ftp://b/2"}},
        {"no line end at the end", "http://a/1\nhttp://a/2", {"http://a/1", "http://a/2"}},
        {"leading blank, https and empty lines are skipped",
         " http://a/1\r\n\r\nhttps://a/2\r\n\nhttp://a/3\r\n",
         {"http://a/3"}},
        {"prefixes in any case",
         "FTP://A/1\r\nHttp://a/2\r\nhTTp://a/3\n",
         {"FTP://A/1", "Http://a/2", "hTTp://a/3"}},
        {"trailing blanks and a lone CR inside a line stay",
         "http://a/1  \r\nhttp://a/2\rx\n",
         {"http://a/1  ", "http://a/2\rx"}},
        {"a CR that ends the file ends the last line",
         "http://a/1\r\nhttp://a/2\r",
         {"http://a/1", "http://a/2"}},
        {"only one CR goes", "http://a/1\r\r\nhttp://a/2\r\r", {"http://a/1\r", "http://a/2\r"}},
        {"other schemes and bare prefixes", "mailto:x\nhttp:/a\nftp:/\nhttp://\n", {"http://"}},
        {"empty file", "", {}},
        {"only line ends", "\r\n\n\r\n", {}},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(UrlsOfLinkFile(c.bytes), c.urls) << c.name;
    }
}

TEST(LinkFileTest, AnExportedPageImportsNothingAndAnExportedLinkFileImportsItsUrls) {
    const CLinkArray links = SelectionList();
    // Each line of this page starts with a tag, so the URLs inside the href attributes are never
    // at a line start, where the reader looks for them.
    EXPECT_TRUE(UrlsOfLinkFile(ExportBytes(links, EExportSelection::kAll, EExportFormat::kHtmlPage))
                    .empty());
    std::vector<std::string> urls;
    for (const auto& l : links) urls.emplace_back(l->URL());
    EXPECT_EQ(UrlsOfLinkFile(ExportBytes(links, EExportSelection::kAll, EExportFormat::kLinkFile)),
              urls);
}

TEST(LinkFileTest, TheFileNameIsWhatFollowsTheLastSlashBackslashOrColon) {
    // All three separators count on every platform, and the last one wins whichever it is: in
    // "/srv/a:b\\c/d\\e:list.lst" that is the colon. A path that ends in a separator gives an
    // empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/anna/photos.txt", "photos.txt"},
        {"C:\\Users\\anna\\links.txt", "links.txt"},
        {"C:links.txt", "links.txt"},
        {"/srv/a:b\\c/d\\e:list.lst", "list.lst"},
        {"plain.txt", "plain.txt"},
        {"/ends/in/slash/", ""},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(FileNameOfPath(path), name) << path;
    }
}

TEST(LinkFileTest, ANewLocalLinkCopiesTheOptions) {
    const CNewLinkOptions options{"photos.txt", 6, 3, 5};
    // The line end in the URL shows that nothing is trimmed: it stays in the URL and in the file
    // name taken from it. The numbers differ so that tries, downloads and priority cannot be mixed
    // up unnoticed.
    const auto link = NewLocalLink("http://h/dir/f.zip\r\n", options);
    EXPECT_EQ(link->URL(), "http://h/dir/f.zip\r\n");
    EXPECT_EQ(link->FileName(), "f.zip\r\n");
    EXPECT_EQ(link->Status(), "local");
    EXPECT_EQ(link->m_iID, 0);
    EXPECT_EQ(link->DownloadDir(), "photos.txt");
    EXPECT_EQ(link->m_iTries, 6);
    EXPECT_EQ(link->m_iDownloads, 3);
    EXPECT_EQ(link->m_iPriority, 5);
}

}  // namespace
