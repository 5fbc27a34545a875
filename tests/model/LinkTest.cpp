// The link record: file name from the URL, state codes, the REGET mark, and its record.
#include "model/Link.h"

#include <gtest/gtest.h>

#include "model/Archive.h"

namespace {

// Checks a single CLink: what it derives from its URL, how its state steers submission, and the
// bytes it is stored as. SetState, SetOptions and SetReget change a link, and GetInfo, GetURL and
// GetOptions hand its values back through reference arguments. GetURL also returns a state code,
// and GetOptions returns whether the link is to be submitted. Serialize works in both directions,
// with a CArchiveWriter that appends to a string and a CArchiveReader that reads from one. Bytes
// spells out expected records from numbers, zeros included.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Without a slash the whole text is the name, and a URL that ends in a slash gives an empty name.
TEST(LinkTest, FileNameIsTheTextAfterTheLastSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://h/a.zip", "a.zip"},
        {"http://host/dir/sub/file.tar.gz", "file.tar.gz"},
        {"no-slash-at-all", "no-slash-at-all"},
        {"http://host/dir/", ""},
        {"", ""},
    };
    for (const auto& [url, name] : cases) {
        const CLink link(url, 0, 0, "local");
        EXPECT_EQ(link.GetFileName(), name) << url;
        EXPECT_EQ(link.URL(), url);
    }
}

TEST(LinkTest, NewLinkFields) {
    CLink link("ftp://h/a.zip", 7, 42, "local");
    EXPECT_EQ(link.m_iID, 7);
    EXPECT_EQ(link.m_iSize, 42);
    EXPECT_EQ(link.m_iReget, 0);
    EXPECT_EQ(link.Error(), "");
    EXPECT_EQ(link.DownloadDir(), "");
    link.SetOptions("d", 6, 3, 5);
    std::string dir;
    // reget starts at -1 so that the 0 expected below must have been written by GetOptions and
    // cannot be left over.
    int tries = 0, downloads = 0, priority = 0, reget = -1;
    EXPECT_TRUE(link.GetOptions(dir, tries, downloads, priority, reget));
    EXPECT_EQ(dir, "d");
    EXPECT_EQ(tries, 6);
    EXPECT_EQ(downloads, 3);
    EXPECT_EQ(priority, 5);
    EXPECT_EQ(reget, 0);

    std::string fileName, status, error;
    int id = 0, size = 0;
    link.SetState(12, 3400, "downloading", "no error");
    link.GetInfo(fileName, id, size, status, error);
    EXPECT_EQ(fileName, "a.zip");
    EXPECT_EQ(id, 12);
    EXPECT_EQ(size, 3400);
    EXPECT_EQ(status, "downloading");
    EXPECT_EQ(error, "no error");
    EXPECT_TRUE(link.HasID(12));
    EXPECT_FALSE(link.HasID(0));
    EXPECT_EQ(link.GetID(), 12);
}

TEST(LinkTest, StateCodeAndSubmission) {
    struct Case {
        const char* status;
        const char* error;
        int code;
        bool submit;
    };
    // Code -1 in this table stands for any value outside 0 to 3. Status and error are compared
    // exactly: "Finished" is no known state, and "No error" with a capital letter counts as an
    // error and gives 3.
    const Case cases[] = {
        {"local", "", 0, true},
        {"downloading", "", 1, false},
        {"finished", "no error", 2, false},
        {"finished", "", 3, false},
        {"finished", "No error", 3, false},
        {"finished", "timeout", 3, false},
        {"Finished", "no error", -1, false},
        {"reget", "", -1, false},
        {"queued", "", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + c.error);
        CLink link("http://h/f", 0, 0, "local");
        link.SetState(1, 0, c.status, c.error);
        std::string url;
        // GetURL fills in the URL whatever the state is, so the code alone tells the states apart.
        const int code = link.GetURL(url);
        EXPECT_EQ(url, "http://h/f");
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code);
        } else {
            EXPECT_TRUE(code < 0 || code > 3) << code;
        }
        std::string dir;
        int t, d, p, r;
        EXPECT_EQ(link.GetOptions(dir, t, d, p, r), c.submit);
    }
}

TEST(LinkTest, RegetMark) {
    CLink link("http://h/f", 0, 0, "local");
    link.SetState(9, 100, "finished", "timeout");
    link.SetReget(0);
    EXPECT_EQ(link.Status(), "finished");  // 0 only clears the mark

    // Setting the mark also replaces the status by "reget", and the finished link becomes one to
    // submit again, with r = 1 telling that it is a repeat.
    link.SetReget(1);
    EXPECT_EQ(link.Status(), "reget");
    std::string url, dir;
    int t, d, p, r;
    const int code = link.GetURL(url);
    EXPECT_TRUE(code < 0 || code > 3);
    EXPECT_TRUE(link.GetOptions(dir, t, d, p, r));
    EXPECT_EQ(r, 1);

    // Clearing the mark leaves the status at "reget" but ends the submission, so it is the mark
    // and not the status word that makes GetOptions return true here.
    link.SetReget(0);
    EXPECT_EQ(link.Status(), "reget");
    EXPECT_FALSE(link.GetOptions(dir, t, d, p, r));
}

TEST(LinkTest, RecordOfANewLinkIs57Bytes) {
    CLink link("ftp://h/a.zip", 0, 0, "local");
    link.SetOptions("d", 6, 3, 5);
    link.m_iListID = 0;
    std::string out;
    CArchiveWriter w(out);
    link.Serialize(w);
    // Six numbers of 4 bytes, low byte first, make 24 bytes. The texts follow, each behind a
    // length byte: "d" 2, the empty error 1, the file name 6, the status 6, the URL 14. The reget
    // mark adds 4, and the sum is 57.
    const std::string expected = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0,   6, 0,
                                        0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 'd', 0, 5}) +
                                 "a.zip" + Bytes({5}) + "local" + Bytes({0x0D}) + "ftp://h/a.zip" +
                                 Bytes({0, 0, 0, 0});
    EXPECT_EQ(out.size(), 57u);
    EXPECT_EQ(out, expected);
}

TEST(LinkTest, RecordRoundTrip) {
    // The lengths are chosen for the length prefix: the URL has 309 bytes, too many for one length
    // byte, and the folder has 70000, too many for two. The size is the largest 32-bit int.
    CLink link(std::string("http://h/") + std::string(300, 'u'), -5, 2147483647, "finished");
    link.SetOptions(std::string(70000, 'd'), 100, 9, 10);
    link.m_iListID = 17;
    // The field is set directly because SetReget(1) would also change the status, which has to
    // come back as "finished".
    link.m_iReget = 1;
    link.SetError("");
    link.SetFileName("\x80\xE4\xFF name");  // stored, not derived again
    std::string out;
    CArchiveWriter w(out);
    link.Serialize(w);

    CLink back;
    CArchiveReader r(out);
    ASSERT_TRUE(back.Serialize(r));
    // Nothing may remain, since in a links file the next object starts right where this record
    // ends.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back.m_iID, -5);
    EXPECT_EQ(back.m_iListID, 17);
    EXPECT_EQ(back.m_iPriority, 10);
    EXPECT_EQ(back.m_iTries, 100);
    EXPECT_EQ(back.m_iDownloads, 9);
    EXPECT_EQ(back.m_iSize, 2147483647);
    EXPECT_EQ(back.DownloadDir(), link.DownloadDir());
    EXPECT_EQ(back.Error(), "");
    EXPECT_EQ(back.FileName(), link.FileName());
    EXPECT_EQ(back.Status(), "finished");
    EXPECT_EQ(back.URL(), link.URL());
    EXPECT_EQ(back.m_iReget, 1);
}

}  // namespace
