// The list's filter and sort without widgets: the state classes, the search with letter case
// ignored over URL and file name, and the rows of a query in each column's order, on one
// thread and on several, and given up when cancelled.
#include "model/LinkQuery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how links are classed, searched and ordered, on CLink objects that this helper builds in
// memory with a chosen size, status and error. ClassOf turns status and error into one class,
// CTextMatcher decides whether a link fits a search text, and ComputeRows uses both kinds of
// result to fill a list of row indexes. Sorting by a column other than the name goes through
// CReportKeys, which has to be filled and ranked before the query runs. ComesBefore gives the same
// order for a single pair of links, so the tests hold the computed rows against it.
std::unique_ptr<CLink> Link(const std::string& url, int size, const char* status,
                            const char* error) {
    auto link = std::make_unique<CLink>(url, 0, size, status);
    link->SetError(error);
    return link;
}

// The error text matters for "finished" links: exactly "no error" gives kFinished, while an empty
// error counts as a failure just like "550 not found". An unknown status word such as "queued" is
// taken as running.
TEST(LinkQuery, ClassesFollowTheExportsRule) {
    const struct {
        const char* status;
        const char* error;
        ELinkClass expected;
    } cases[] = {
        {"local", "", ELinkClass::kLocal},
        {"downloading", "no error", ELinkClass::kRunning},
        {"reget", "no error", ELinkClass::kRunning},
        {"queued", "", ELinkClass::kRunning},  // a word of the server's own
        {"finished", "no error", ELinkClass::kFinished},
        {"finished", "", ELinkClass::kFailed},
        {"finished", "550 not found", ELinkClass::kFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassOf(*Link("http://h/a", 0, c.status, c.error)), c.expected)
            << c.status << "/" << c.error;
    }
}

TEST(LinkQuery, TextIsFoundInUrlOrFileNameWithCaseIgnored) {
    auto renamed = Link("http://h/dir/a.bin", 0, "local", "");
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would
    // be read as one escape instead of ß and the letter e.
    renamed->SetFileName(
        "Gr\xDC\xDF"
        "e.TXT");  // not the URL's end
    const struct {
        const char* text;
        bool url;      // in "HTTP://Mirror.Example/Pub/Äpfel.ZIP"
        bool renamed;  // URL "http://h/dir/a.bin", file name "GrÜße.TXT"
    } cases[] = {
        {"", true, true},
        {"mirror.example", true, false},
        {"\xC4PFEL", true, false},  // Ä folds to ä
        {"\xE4pfel.zip", true, false},
        {"gr\xFC\xDF"
         "e.txt",
         false, true},  // only the file name has it
        {"dir/A.BIN", false, true},
        {"nirgends", false, false},
        {"http://h/dir/a.bin/", false, false},  // longer than the URL
    };
    const auto url = Link("HTTP://Mirror.Example/Pub/\xC4pfel.ZIP", 0, "local", "");
    for (const auto& c : cases) {
        // One matcher serves both links, so a result must not depend on the link it was asked
        // about before.
        const CTextMatcher m(c.text);
        EXPECT_EQ(m.Matches(*url), c.url) << c.text;
        EXPECT_EQ(m.Matches(*renamed), c.renamed) << c.text;
    }
    // In Windows-1252 most capitals lie 0x20 below their small letters, but Š is only 0x10 below.
    // Adding 0x20 to × (0xD7) would turn it into ÷ (0xF7), so it has to be left out of the
    // folding.
    EXPECT_EQ(FoldCase(0x8A), 0x9A);  // Š
    EXPECT_EQ(FoldCase(0xD7), 0xD7);  // × has no case
}

// Rows as file names, for comparing whole orders at once.
std::string Names(const CLinkArray& links, const std::vector<std::int32_t>& rows) {
    // A space follows each name, the last one included, which is why the expected strings end in a
    // space.
    std::string names;
    for (const std::int32_t r : rows)
        names += links[static_cast<std::size_t>(r)]->GetFileName() + " ";
    return names;
}

TEST(LinkQuery, RowsOfEachQuery) {
    // Rows 1 and 3 differ in name only by case and share the size 20. By name their order turns
    // round when descending, but by size row 1 stays ahead of row 3 both ways, since equal sizes
    // fall back to the row order.
    CLinkArray links;
    links.push_back(Link("http://h/b.zip", 300, "finished", "no error"));
    links.push_back(Link("http://h/A.zip", 20, "local", ""));
    links.push_back(Link("ftp://h/c.iso", 1000, "downloading", "no error"));
    links.push_back(Link("http://h/a.zip", 20, "finished", "timeout"));
    links.push_back(Link("http://h/d.pdf", -1, "finished", "Abbruch"));
    // Both arrays run parallel to links: index i means the same link in all three, and the
    // computed rows are such indexes. The pointers do not own the links, so links must outlive
    // them.
    std::vector<const CLink*> pointers;
    std::vector<std::uint8_t> classes;
    for (const auto& l : links) {
        pointers.push_back(l.get());
        classes.push_back(static_cast<std::uint8_t>(ClassOf(*l)));
    }
    // In a query -1 stands for no class filter or no sort column. Class 3 picks the failed links
    // here: "a.zip" with "timeout" and "d.pdf" with "Abbruch".
    const struct {
        const char* name;
        CListQuery query;
        const char* rows;
    } cases[] = {
        {"everything", {}, "b.zip A.zip c.iso a.zip d.pdf "},
        {"text", {"ZIP", -1, -1, false}, "b.zip A.zip a.zip "},
        {"failed", {"", 3, -1, false}, "a.zip d.pdf "},
        {"text and class", {"a.", 3, -1, false}, "a.zip "},
        {"by name", {"", -1, 0, false}, "A.zip a.zip b.zip c.iso d.pdf "},
        {"by name, descending", {"", -1, 0, true}, "d.pdf c.iso b.zip a.zip A.zip "},
        {"by size", {"", -1, 1, false}, "d.pdf A.zip a.zip b.zip c.iso "},
        {"by size, descending", {"", -1, 1, true}, "c.iso b.zip A.zip a.zip d.pdf "},
        {"by state", {"", -1, 2, false}, "c.iso b.zip a.zip d.pdf A.zip "},
        {"by error", {"", -1, 3, false}, "A.zip d.pdf b.zip c.iso a.zip "},
        {"zip files by error, descending", {"zip", -1, 3, true}, "a.zip b.zip A.zip "},
    };
    for (const auto& c : cases) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", threads " << threads);
            CReportKeys keys;
            // The name column, 0, is sorted without any keys being taken, so the object is passed
            // on empty in that case and when nothing is sorted.
            if (c.query.m_iSortColumn >= 1) {
                const auto column = static_cast<ESortColumn>(c.query.m_iSortColumn);
                // The slices join up, rows 0 to 1 and then 2 to 4, and Rank comes after the last
                // one because a rank depends on the values of all rows.
                keys.Take(links, 0, 2, column);  // in two slices
                keys.Take(links, 2, links.size(), column);
                keys.Rank();
            }
            std::atomic<bool> cancelled{false};
            std::vector<std::int32_t> rows;
            ASSERT_TRUE(ComputeRows(pointers, classes, c.query, &keys, threads, cancelled, rows));
            EXPECT_EQ(Names(links, rows), c.rows);
            // The same order, link by link, as a changed row is placed by.
            for (std::size_t i = 1; i < rows.size() && c.query.m_iSortColumn >= 0; ++i) {
                // Neighbours must compare as before in one direction and not in the other. This
                // needs a strict order without ties, hence the row indexes that are passed along
                // with the links.
                const auto a = static_cast<std::size_t>(rows[i - 1]);
                const auto b = static_cast<std::size_t>(rows[i]);
                EXPECT_TRUE(ComesBefore(*links[a], a, *links[b], b, c.query)) << i;
                EXPECT_FALSE(ComesBefore(*links[b], b, *links[a], a, c.query)) << i;
            }
        }
    }
}

TEST(LinkQuery, ALongListSortsAsOnOneThreadAndACancelledQueryGivesUp) {
    CLinkArray links;
    std::vector<const CLink*> pointers;
    // 7919 and 5000 have no common factor, so each of the 5000 numbers occurs 20 times in 100000
    // links. For i = 1 the name is "package-0000002919.zip".
    for (int i = 0; i < 100000; ++i) {
        // Many names share their first 16 bytes, and many are equal.
        links.push_back(Link("http://h/package-000000" + std::to_string((i * 7919) % 5000) + ".zip",
                             i % 97, "local", ""));
        pointers.push_back(links.back().get());
    }
    const std::vector<std::uint8_t> classes(links.size(), 0);
    std::atomic<bool> cancelled{false};
    for (const int column : {0, 1}) {
        CListQuery query;
        query.m_iSortColumn = column;
        CReportKeys keys;
        // The size keys are there for the name column as well, and the check with ComesBefore
        // below shows that they do not disturb its order.
        keys.Take(links, 0, links.size(), ESortColumn::kSize);
        keys.Rank();
        std::vector<std::int32_t> one, eight;
        ASSERT_TRUE(ComputeRows(pointers, classes, query, &keys, 1, cancelled, one));
        ASSERT_TRUE(ComputeRows(pointers, classes, query, &keys, 8, cancelled, eight));
        // With 20 links to a name and about a thousand to a size, both runs agree only if ties are
        // settled by row and not by which thread finishes first.
        EXPECT_EQ(one, eight);
        for (std::size_t i = 1; i < one.size(); ++i) {
            const auto a = static_cast<std::size_t>(one[i - 1]);
            const auto b = static_cast<std::size_t>(one[i]);
            ASSERT_TRUE(ComesBefore(*links[a], a, *links[b], b, query)) << i;
        }
    }
    // The flag is set before the call, so the outcome does not hang on timing. The query filters
    // by text without sorting and therefore needs no keys.
    cancelled = true;
    CListQuery text;
    text.m_strText = "package";
    std::vector<std::int32_t> rows;
    EXPECT_FALSE(ComputeRows(pointers, classes, text, nullptr, 4, cancelled, rows));
}

}  // namespace
