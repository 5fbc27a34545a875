// The two store files: their exact bytes, loading damaged files (what is kept, where the
// file went) and saves that fail without touching the old file.
#include "model/Stores.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "TempFolderTest.h"
#include "model/Data.h"

namespace {

// Tests writing and reading the settings and links files inside a temporary folder. LinksToBytes
// and SettingsToBytes build the stores in memory, LinksFromBytes and SettingsFromBytes parse them,
// and the Load and Save functions add the file handling around that. A load reports its state and,
// for a damaged file, how much was kept and where the file was moved. Many tests therefore craft
// bytes with this helper, write them to the store's path, load them, and compare both the result
// and what is left in the folder.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A private folder per test, removed afterwards.
class StoresTest : public TempFolderTest {};

std::unique_ptr<CLink> NewLink(const std::string& url) {
    auto link = std::make_unique<CLink>(url, 0, 0, "local");
    link->SetOptions("d", 6, 3, 5);
    return link;
}

// Three links as a running client leaves them: one new, one finished, one with an error,
// with text bytes above 0x7F.
std::string ThreeLinkFile() {
    CLinkArray links;
    links.push_back(NewLink("ftp://h/a.zip"));
    links.push_back(NewLink("http://h/\xE4pfel.iso"));
    links.back()->SetState(17, 123456, "finished", "no error");
    links.push_back(NewLink("http://h/dir/"));
    links.back()->SetState(18, -1, "finished", "Fehler \x80");
    links.back()->m_iReget = 1;
    // The list position is part of each record, so it has to be set for the bytes to match those
    // of a list that was loaded and saved again.
    for (std::size_t i = 0; i < links.size(); ++i) links[i]->m_iListID = static_cast<int>(i);
    std::string bytes;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_TRUE(LinksToBytes(links, bytes));
    return bytes;
}

TEST_F(StoresTest, OneLinkFileIs70Bytes) {
    CLinkArray links;
    links.push_back(NewLink("ftp://h/a.zip"));
    std::string bytes;
    ASSERT_TRUE(LinksToBytes(links, bytes));
    // The 70 bytes are 2 for the count, 11 that introduce the class (tag FF FF, schema 1, name
    // length 5, "CLink") and 57 for the record.
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes.substr(0, 13),
              Bytes({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}) + "CLink");

    CLinkArray empty;
    // The string still holds the 70 bytes from above, so this also shows that LinksToBytes
    // replaces its output instead of appending to it.
    ASSERT_TRUE(LinksToBytes(empty, bytes));
    EXPECT_EQ(bytes, Bytes({0x00, 0x00}));
}

TEST_F(StoresTest, CountFormsAt65534And65535Links) {
    // 65534 is the largest count that fits the short form. 65535 would be FF FF, which is the mark
    // for the long form, so it is written as that mark followed by four bytes.
    for (const std::size_t n : {std::size_t{65534}, std::size_t{65535}}) {
        SCOPED_TRACE(n);
        CLinkArray links;
        for (std::size_t i = 0; i < n; ++i) links.push_back(std::make_unique<CLink>());
        std::string bytes;
        ASSERT_TRUE(LinksToBytes(links, bytes));
        // Both heads end with FF FF, the first two bytes of the first link's class tag, and not
        // with the count.
        const std::string head = n == 65534
                                     ? Bytes({0xFE, 0xFF, 0xFF, 0xFF})
                                     : Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF});
        EXPECT_EQ(bytes.substr(0, head.size()), head);
        // The second link refers to the class introduced by the first.
        EXPECT_EQ(bytes.substr(head.size() + 9 + 33, 2), Bytes({0x01, 0x80}));

        // Saving streams the file in pieces; it must come out the same.
        ASSERT_TRUE(SaveLinks(Path(kLinksFileName), links).m_bOk);
        EXPECT_EQ(ReadFile(Path(kLinksFileName)), bytes);

        CLinkArray back;
        const CParseResult r = LinksFromBytes(bytes, back);
        EXPECT_TRUE(r.Complete());
        EXPECT_EQ(back.size(), n);
        EXPECT_EQ(r.m_nExpected, n);
    }
}

TEST_F(StoresTest, SlicedSerialisingGivesTheSameBytes) {
    CLinkArray links;
    for (int i = 0; i < 7; ++i) {
        links.push_back(NewLink("http://h/f" + std::to_string(i) + "\xE4.bin"));
        links.back()->m_iListID = i;
    }
    std::string whole;
    ASSERT_TRUE(LinksToBytes(links, whole));
    for (const std::size_t slice :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{100}}) {
        SCOPED_TRACE(slice);
        std::string sliced;
        // The count has to come first and is the total for the whole list, not that of one slice.
        ASSERT_TRUE(AppendLinksCount(links.size(), sliced));
        for (std::size_t from = 0; from < links.size(); from += slice) {
            // The end may lie past the list and is cut back to it: slices of 3 ask for 0 to 3, 3
            // to 6 and 6 to 9 of 7 links. The class is introduced by the slice that holds link 0,
            // and later slices only refer to it, or the bytes would differ from the whole.
            ASSERT_TRUE(AppendLinkObjects(links, from, from + slice, sliced));
        }
        EXPECT_EQ(sliced, whole);
    }
    CLinkArray empty;
    std::string none;
    ASSERT_TRUE(AppendLinksCount(0, none));
    ASSERT_TRUE(AppendLinkObjects(empty, 0, 10, none));
    EXPECT_EQ(none, Bytes({0x00, 0x00}));
}

TEST_F(StoresTest, NoFilesGiveDefaultsAndAClosingSaveWritesThem) {
    CData data;
    CLinkArray links;
    // A missing file is a state of its own and not damage: the data keep their defaults, and
    // nothing is moved aside.
    EXPECT_EQ(LoadSettings(Path(kSettingsFileName), data).m_eState, CLoadResult::kMissing);
    EXPECT_EQ(LoadLinks(Path(kLinksFileName), links).m_eState, CLoadResult::kMissing);
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(SaveSettings(Path(kSettingsFileName), data).m_bOk);
    EXPECT_TRUE(SaveLinks(Path(kLinksFileName), links).m_bOk);
    EXPECT_EQ(ReadFile(Path(kSettingsFileName)).size(), 49u);
    EXPECT_EQ(ReadFile(Path(kLinksFileName)), Bytes({0x00, 0x00}));
    EXPECT_EQ(ListDir(m_dir), (std::vector<std::string>{"data.ini", "links.dat"}));
}

TEST_F(StoresTest, ThreeLinksLoadInFileOrderAndSaveByteForByte) {
    const std::string original = ThreeLinkFile();
    // The count of 3 decides where reading stops. Bytes after the third link are no damage, and
    // the next save drops them.
    WriteFile(Path(kLinksFileName), original + "ignored trailing bytes");
    CLinkArray links;
    const CLoadResult r = LoadLinks(Path(kLinksFileName), links);
    ASSERT_EQ(r.m_eState, CLoadResult::kOk);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]->FileName(), "a.zip");
    EXPECT_EQ(links[1]->FileName(), "\xE4pfel.iso");
    EXPECT_EQ(links[1]->m_iSize, 123456);
    EXPECT_EQ(links[2]->FileName(), "");
    EXPECT_EQ(links[2]->Error(), "Fehler \x80");
    EXPECT_EQ(links[2]->m_iReget, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(links[i]->m_iListID, i);

    ASSERT_TRUE(SaveLinks(Path(kLinksFileName), links).m_bOk);
    EXPECT_EQ(ReadFile(Path(kLinksFileName)), original);
}

TEST_F(StoresTest, OldSettingsWithPasswordAreReadAndSavedWithoutIt) {
    CData withPassword;
    withPassword.SetServer("server", 1, "user", "", false, "proxy", 2);
    std::string bytes;
    ASSERT_TRUE(SettingsToBytes(withPassword, bytes));
    // Field 2 follows the 1-byte prefix and the 4 bytes of "user".
    ASSERT_EQ(bytes[5], '\0');
    // The length byte 0 of the empty password is replaced by 7 and the seven bytes of
    // "geheim\xE4". The text after it moves back unchanged, since fields are found by reading on
    // and not by fixed offsets.
    bytes = bytes.substr(0, 5) + Bytes({7}) + "geheim\xE4" + bytes.substr(6);
    WriteFile(Path(kSettingsFileName), bytes);

    CData data;
    const CLoadResult r = LoadSettings(Path(kSettingsFileName), data);
    ASSERT_EQ(r.m_eState, CLoadResult::kOk);
    // The flag tells the caller that the file still holds a password, while the text itself is
    // handed over in the data.
    EXPECT_TRUE(r.m_bPasswordInFile);
    EXPECT_EQ(data.m_strPassword, "geheim\xE4");
    EXPECT_EQ(data.m_strServer, "server");
    ASSERT_TRUE(SaveSettings(Path(kSettingsFileName), data).m_bOk);
    const std::string saved = ReadFile(Path(kSettingsFileName));
    EXPECT_EQ(saved.find("geheim"), std::string::npos);
    // The password in memory is not empty at this point, yet its field is written as the single
    // length byte 0, so the layout of the record stays the same.
    EXPECT_EQ(saved[5], '\0');
}

// Cutting a valid file anywhere keeps exactly the links (or fields) that lie whole before
// the cut, and moves the cut file aside unchanged.
TEST_F(StoresTest, EveryTruncationKeepsWhatWasWholeAndMovesTheFileAside) {
    const std::string full = ThreeLinkFile();
    CLinkArray all;
    ASSERT_TRUE(LinksFromBytes(full, all).Complete());
    // End offsets of the three links.
    std::vector<std::size_t> ends;
    {
        // The walk begins behind the 2 bytes of the count.
        std::size_t pos = 2;
        for (const auto& link : all) {
            CLinkArray one;
            one.push_back(std::make_unique<CLink>(*link));
            std::string b;
            LinksToBytes(one, b);
            // Each link is written to a file of its own, where 13 bytes (count 2, class
            // introduction 11) precede its record. In the full file the introduction stands before
            // the first link only, and later links have a 2-byte reference. The first link thus
            // ends at 2 + 11 + 57 = 70.
            pos += (ends.empty() ? 11 : 2) + (b.size() - 13);
            ends.push_back(pos);
        }
        ASSERT_EQ(ends.back(), full.size());
    }
    // The loop starts with an empty file, which counts as truncated and not as missing, because
    // even the count is not there.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string path = Path(kLinksFileName);
        WriteFile(path, full.substr(0, cut));
        CLinkArray links;
        // The list already holds a link, which must be gone after the load: what was read from a
        // damaged file replaces the list instead of joining it.
        links.push_back(NewLink("http://stale/"));
        const CLoadResult r = LoadLinks(path, links);
        ASSERT_EQ(r.m_eState, CLoadResult::kDamaged);
        EXPECT_EQ(r.m_parse.m_eDamage, CParseResult::kTruncated);
        // A link counts when its end lies at or before the cut. With a cut of 69 nothing is kept,
        // and with 70 the first link is.
        const std::size_t whole =
            std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= cut; });
        ASSERT_EQ(links.size(), whole);
        EXPECT_EQ(r.m_parse.m_nKept, whole);
        for (std::size_t i = 0; i < whole; ++i) EXPECT_EQ(links[i]->URL(), all[i]->URL());
        ASSERT_FALSE(r.m_strDamagedPath.empty()) << r.m_strError;
        EXPECT_EQ(access(path.c_str(), F_OK), -1);
        EXPECT_EQ(ReadFile(r.m_strDamagedPath), full.substr(0, cut));
        // The file moved aside is deleted so that the folder does not fill up with one file per
        // cut.
        unlink(r.m_strDamagedPath.c_str());
    }

    CData defaults;
    std::string settings;
    CData custom;
    // Values that differ from the defaults are needed here, or a field that was read could not be
    // told from one that was not.
    custom.SetServer("host", 1, "user", "", true, "proxy", 3);
    custom.SetDownloadOptions("dir", 7, 8, 9);
    ASSERT_TRUE(SettingsToBytes(custom, settings));
    // End offsets of the 13 fields of that record.
    const std::size_t fieldEnds[] = {5, 6, 7, 8, 13, 17, 21, 27, 31, 35, 39, 43, 47};
    ASSERT_EQ(settings.size(), 47u);
    // The loop stops before the full 47 bytes, so the last field is never whole. A cut of 20, for
    // example, leaves the six fields that end by 17: the server is "host", but the proxy flag,
    // which ends at 21, keeps its default.
    for (std::size_t cut = 0; cut < settings.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string path = Path(kSettingsFileName);
        WriteFile(path, settings.substr(0, cut));
        CData data;
        const CLoadResult r = LoadSettings(path, data);
        ASSERT_EQ(r.m_eState, CLoadResult::kDamaged);
        const std::size_t whole = std::count_if(std::begin(fieldEnds), std::end(fieldEnds),
                                                [&](std::size_t e) { return e <= cut; });
        EXPECT_EQ(r.m_parse.m_nKept, whole);
        EXPECT_EQ(r.m_parse.m_nExpected, 13u);
        // Fields before the cut come from the file, the rest keep their defaults.
        EXPECT_EQ(data.m_strUser, whole >= 1 ? "user" : "");
        EXPECT_EQ(data.m_strServer, whole >= 5 ? "host" : defaults.m_strServer);
        EXPECT_EQ(data.m_bProxy, whole >= 7 ? 1 : 0);
        EXPECT_EQ(data.m_iTries, whole >= 11 ? 7 : defaults.m_iTries);
        // The priority keeps its default at every cut, although the record was written with
        // another value.
        EXPECT_EQ(data.m_iPriority, defaults.m_iPriority);
        ASSERT_FALSE(r.m_strDamagedPath.empty()) << r.m_strError;
        EXPECT_EQ(ReadFile(r.m_strDamagedPath), settings.substr(0, cut));
        unlink(r.m_strDamagedPath.c_str());
    }
}

TEST_F(StoresTest, WrongFormsKeepTheLinksBeforeThem) {
    const std::string full = ThreeLinkFile();
    CLinkArray all;
    LinksFromBytes(full, all);
    std::string one;
    {
        CLinkArray first;
        first.push_back(std::make_unique<CLink>(*all[0]));
        LinksToBytes(first, one);
    }
    // A file with just the first link is as long as the part of the full file before the second
    // one: the count takes 2 bytes in both, and the first link's bytes are the same. That makes
    // the offset 70.
    const std::size_t second = one.size();  // offset of the second link's tag in `full`
    // Overwrites as many bytes as are given and shifts nothing, so the rest of the file stays
    // valid and the damage is confined to the chosen place.
    auto replaced = [&](std::size_t at, const std::string& with) {
        std::string s = full;
        s.replace(at, with.size(), with);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t kept;
        CParseResult::EDamage damage;
    };
    // In the full file the class tag lies at offset 2, the schema at 4, the name length at 6 and
    // the name at 8. An entry in a wrong form stops the reading, and the links before it are kept.
    // A count that is too large is reported as truncated instead, since each entry that is present
    // has the right form.
    const Case cases[] = {
        {"class reference first", replaced(2, Bytes({0x01, 0x80})), 0, CParseResult::kBadForm},
        {"empty entry first", replaced(2, Bytes({0x00, 0x00})), 0, CParseResult::kBadForm},
        {"other class name", replaced(8, "CData"), 0, CParseResult::kBadForm},
        {"other schema", replaced(4, Bytes({0x02, 0x00})), 0, CParseResult::kBadForm},
        {"longer class name", replaced(6, Bytes({0x06})), 0, CParseResult::kBadForm},
        {"empty entry second", replaced(second, Bytes({0x00, 0x00})), 1, CParseResult::kBadForm},
        {"object reference second", replaced(second, Bytes({0x02, 0x00})), 1,
         CParseResult::kBadForm},
        {"class 2 second", replaced(second, Bytes({0x02, 0x80})), 1, CParseResult::kBadForm},
        {"new class again", full.substr(0, second) + full.substr(2, 11) + full.substr(second + 2),
         1, CParseResult::kBadForm},
        {"count larger than the links", replaced(0, Bytes({0x04, 0x00})), 3,
         CParseResult::kTruncated},
        {"four billion in ten bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}),
         0, CParseResult::kTruncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(kLinksFileName);
        WriteFile(path, c.bytes);
        CLinkArray links;
        const CLoadResult r = LoadLinks(path, links);
        ASSERT_EQ(r.m_eState, CLoadResult::kDamaged);
        EXPECT_EQ(r.m_parse.m_eDamage, c.damage);
        EXPECT_EQ(links.size(), c.kept);
        EXPECT_EQ(r.m_parse.m_nKept, c.kept);
        // The file moved aside has to hold the damaged bytes as they were, not a version rebuilt
        // from the links that were kept.
        EXPECT_EQ(ReadFile(r.m_strDamagedPath), c.bytes);
        unlink(r.m_strDamagedPath.c_str());
    }

    CLinkArray links;
    // The long form claims 0xFFFFFFFF links, but only two bytes follow. The claim is reported as
    // the expected number, and memory must not be set aside for it before links have really been
    // read.
    const CParseResult huge =
        LinksFromBytes(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}), links);
    EXPECT_EQ(huge.m_nExpected, 0xFFFFFFFFu);
    EXPECT_EQ(links.capacity(), 0u);  // the claim reserved nothing
}

TEST_F(StoresTest, AnEarlierDamagedFileIsNeverOverwritten) {
    const std::string path = Path(kLinksFileName);
    std::vector<std::string> aside;
    for (int i = 0; i < 3; ++i) {
        // The count announces one link and a single byte follows, so the file is damaged. That
        // byte is i, which later tells the three files apart.
        WriteFile(path, Bytes({0x01, 0x00, i}));
        CLinkArray links;
        const CLoadResult r = LoadLinks(path, links);
        ASSERT_EQ(r.m_eState, CLoadResult::kDamaged);
        ASSERT_FALSE(r.m_strDamagedPath.empty()) << r.m_strError;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // name begins with the store's own path and the suffix.
        EXPECT_EQ(r.m_strDamagedPath.rfind(path + ".damaged-", 0), 0u);
        aside.push_back(r.m_strDamagedPath);
    }
    // Within one second the names go on with -2, -3.
    if (aside[0].size() == aside[2].size() - 2) {
        EXPECT_EQ(aside[1], aside[0] + "-2");
        EXPECT_EQ(aside[2], aside[0] + "-3");
    }
    // Read after the last load, the three files must still hold their own bytes, which fails if a
    // later one had replaced an earlier one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(aside[i]), Bytes({0x01, 0x00, i}));
}

// Neither a folder nor a fifo in place of links.dat may hang the start or be moved away.
TEST_F(StoresTest, UnreadableStoreIsReportedAndLeftInPlace) {
    const std::string path = Path(kLinksFileName);
    // Opening a fifo for reading normally waits until someone opens it for writing, so a plain
    // open would block the load here for good.
    const std::pair<const char*, int (*)(const char*)> cases[] = {
        {"folder", [](const char* p) { return mkdir(p, 0700); }},
        {"fifo", [](const char* p) { return mkfifo(p, 0600); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(make(path.c_str()), 0);
        CLinkArray links;
        links.push_back(NewLink("http://kept/"));
        const CLoadResult r = LoadLinks(path, links);
        EXPECT_EQ(r.m_eState, CLoadResult::kUnreadable);
        EXPECT_FALSE(r.m_strError.empty());
        // An unreadable store leaves the caller's list as it was, unlike a damaged one, which
        // replaces it.
        EXPECT_EQ(links.size(), 1u);
        EXPECT_EQ(ListDir(m_dir), std::vector<std::string>{"links.dat"});
        // remove deletes both a fifo and an empty folder, so the next case finds the path free.
        remove(path.c_str());
    }
}

TEST_F(StoresTest, FailedSaveLeavesTheOldFile) {
    const std::string path = Path(kLinksFileName);
    const std::string old = ThreeLinkFile();
    WriteFile(path, old);
    CLinkArray links;
    for (int i = 0; i < 100; ++i) links.push_back(NewLink("http://h/" + std::to_string(i)));

    // A file size limit makes the write fail as a full disk would.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write goes past the limit. When it is ignored,
    // the write fails with an error instead, and that is the path to be tested.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The limit leaves room for the old file and 10 bytes more, far too little for 100 links, so
    // the save fails partway. Only the soft limit is lowered, which lets the process raise it
    // again afterwards.
    small.rlim_cur = old.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CSaveResult r = SaveLinks(path, links);
    // Limit and handler are put back before the checks, because both apply to the whole process
    // and would affect later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(r.m_bOk);
    // The path reported is that of the store the caller asked for, not that of a temporary file.
    EXPECT_EQ(r.m_strPath, path);
    EXPECT_FALSE(r.m_strError.empty());
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(ListDir(m_dir), std::vector<std::string>{"links.dat"});  // no temporary left

    // The folder does not exist, so this save fails before any byte is written and still has to
    // name the path and a reason.
    const CSaveResult noDir = SaveSettings(JoinPath(m_dir, "missing/data.ini"), CData());
    EXPECT_FALSE(noDir.m_bOk);
    EXPECT_EQ(noDir.m_strPath, JoinPath(m_dir, "missing/data.ini"));
    EXPECT_FALSE(noDir.m_strError.empty());
}

TEST_F(StoresTest, SaveKeepsThePermissionsOfTheOldFile) {
    const std::string path = Path(kSettingsFileName);
    WriteFile(path, "old");
    // chmod sets the mode exactly, whereas the mode given when a file is created is reduced by the
    // umask.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SaveSettings(path, CData()).m_bOk);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 07777 takes in the set-ID and sticky bits besides the permissions, so none of them
    // may appear either.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path).size(), 49u);
}

// A store moved aside may be an old data.ini with the password in clear: only its owner
// may read it, whatever the store's mode was.
TEST_F(StoresTest, ADamagedStoreMovedAsideIsReadableByItsOwnerOnly) {
    std::string old;
    ASSERT_TRUE(SettingsToBytes(CData(), old));
    // In a default record byte 0 is the length of the empty user name and byte 1 that of the empty
    // password. Replacing byte 1 by a 6 and "geheim" gives a file with a password in clear.
    old.replace(1, 1, std::string("\x06geheim", 7));  // the password as an older client kept it
    // The cut at 20 bytes comes after the password, so the damaged file still contains it. The
    // same bytes are damaged as a links file too: they begin with 00 06, a count of 1536 links.
    const std::string damaged = old.substr(0, 20);
    for (const char* name : {kSettingsFileName, kLinksFileName}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        WriteFile(path, damaged);
        // Others may read the store at first, which shows that the owner-only mode is set when the
        // file is moved and not taken over from it.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        CData data;
        CLinkArray links;
        const CLoadResult r = std::string(name) == kSettingsFileName ? LoadSettings(path, data)
                                                                     : LoadLinks(path, links);
        ASSERT_EQ(r.m_eState, CLoadResult::kDamaged);
        struct stat st {};
        ASSERT_EQ(stat(r.m_strDamagedPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(ReadFile(r.m_strDamagedPath), damaged);
    }
}

// Only our own temporary files of a save whose process is gone go; the file of a process
// that runs stays, and so does every name that only looks like ours.
TEST_F(StoresTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without running the exit handlers or flushing the output
    // buffers it copied from the test process.
    if (child == 0) _exit(0);
    // Waiting is needed for the number to be free: a child that has ended but was not waited for
    // still counts as an existing process.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(getpid());

    struct Case {
        std::string name;
        bool removed;
    };
    // A name qualifies as a dot, a store's exact name, ".tmp-", a process number, a hyphen and
    // digits up to the end. A process number of 0, a negative one, one with a leading zero or one
    // too large for a 32-bit pid rules the name out, and so does a process that still runs.
    const std::vector<Case> cases = {
        {".links.dat.tmp-" + dead + "-0", true},
        {".data.ini.tmp-" + dead + "-17", true},
        {".links.dat.tmp-" + self + "-3", false},  // a save of a running client
        {".data.ini.tmp-1-3", false},              // pid 1 runs
        {"links.dat.tmp-" + dead + "-0", false},
        {".links.dat.tmp-" + dead, false},
        {".links.dat.tmp-" + dead + "-", false},
        {".links.dat.tmp-" + dead + "-1.bak", false},
        {".links.dat.tmp-0" + dead + "-1", false},
        {".links.dat.tmp--5-1", false},
        {".links.dat.tmp-0-1", false},
        {".links.dat.tmp-99999999999-1", false},
        {".links.dat.tmp-" + dead + "-x", false},
        {".other.dat.tmp-" + dead + "-1", false},
        {".links.datx.tmp-" + dead + "-1", false},
        {".links.dat.TMP-" + dead + "-1", false},
        {kLinksFileName, false},
        {kSettingsFileName, false},
    };
    std::vector<std::string> expectRemoved;
    std::vector<std::string> expectKept;
    for (const Case& c : cases) {
        WriteFile(Path(c.name.c_str()), "partial");
        (c.removed ? expectRemoved : expectKept).push_back(c.name);
    }
    // Not a regular file: a folder and a link with our names stay.
    const std::string folder = ".links.dat.tmp-" + dead + "-5";
    // The names of the folder and of the symbolic link below both fit the pattern with a dead
    // process, so only their file type keeps them from being removed.
    ASSERT_EQ(mkdir(Path(folder.c_str()).c_str(), 0700), 0);
    const std::string symlinkName = ".data.ini.tmp-" + dead + "-6";
    ASSERT_EQ(symlink("data.ini", Path(symlinkName.c_str()).c_str()), 0);
    expectKept.push_back(symlinkName);

    std::vector<std::string> removed =
        RemoveStaleTempFiles(m_dir, {kSettingsFileName, kLinksFileName});
    // Both lists are sorted because the removed names are reported in no promised order.
    std::sort(removed.begin(), removed.end());
    std::sort(expectRemoved.begin(), expectRemoved.end());
    EXPECT_EQ(removed, expectRemoved);
    std::vector<std::string> left = ListDir(m_dir);
    // The folder is taken out of the listing because it was not added to the expected names. Its
    // survival shows in the list of removed names, which does not contain it.
    left.erase(std::remove(left.begin(), left.end(), folder), left.end());
    std::sort(expectKept.begin(), expectKept.end());
    EXPECT_EQ(left, expectKept);
    rmdir(Path(folder.c_str()).c_str());
}

TEST(JoinPathTest, Separators) {
    // A separator is put in between unless the folder already ends in one, as "/" does. An empty
    // folder adds none, since "/links.dat" would point to the root instead of the current folder.
    EXPECT_EQ(JoinPath("/home/u", "data.ini"), "/home/u/data.ini");
    EXPECT_EQ(JoinPath("/", "links.dat"), "/links.dat");
    EXPECT_EQ(JoinPath("", "links.dat"), "links.dat");
}

}  // namespace

// A damaged old data.ini moved aside loses its password once the password store holds it:
// the field becomes the one byte of an empty text, the bytes before and after stay, and the
// file reads as far as it did, with its owner-only mode.
TEST_F(StoresTest, BlankingThePasswordOfAFileMovedAsideKeepsEveryOtherByte) {
    CData data;
    data.SetServer("host", 1, "anna", "", false, "proxy", 2);
    std::string record;
    ASSERT_TRUE(SettingsToBytes(data, record));
    // Field 2 follows the 1-byte prefix and the 4 bytes of "anna".
    const std::string before = record.substr(0, 5);
    // Byte 5, the length 0 of the empty password, is left out of both parts so that each case can
    // put its own field between them.
    const std::string after = record.substr(6);
    const std::string longPassword(300, 'L');
    struct Case {
        const char* name;
        std::string field;  // field 2 as the file holds it
        std::string rest;   // what follows it
        bool blanked;
    };
    // A text of 255 bytes or more has the mark FF and a 2-byte length, low byte first: 2C 01 is
    // 0x012C = 300. That field shrinks from 303 bytes to 1.
    const Case cases[] = {
        {"a short password, the record whole", Bytes({6}) + "geheim", after, true},
        {"cut after the password", Bytes({6}) + "geheim", after.substr(0, 7), true},
        {"nothing after the password", Bytes({6}) + "geheim", "", true},
        {"a password of 300 bytes", Bytes({0xFF, 0x2C, 0x01}) + longPassword, after, true},
        {"no password", Bytes({0}), after, false},
        // Not whole: no password could be read, so none is taken out.
        {"the password itself cut", Bytes({6}) + "geh", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("data.ini.damaged-20240101-120000");
        const std::string original = before + c.field + c.rest;
        WriteFile(path, original);
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        CData read;
        // The number of fields readable beforehand is the measure for later: blanking must neither
        // repair a cut record nor lose a field of it.
        const std::size_t keptBefore = SettingsFromBytes(original, read).m_nKept;

        // The flag starts as the opposite of the expected value, so the check fails if the call
        // does not set it.
        bool blanked = !c.blanked;
        const CSaveResult r = BlankPasswordField(path, blanked);
        // Having nothing to blank is no failure: the call succeeds, and the flag alone tells that
        // the file was left byte for byte as it was.
        ASSERT_TRUE(r.m_bOk) << r.m_strError;
        EXPECT_EQ(blanked, c.blanked);
        const std::string now = ReadFile(path);
        if (!c.blanked) {
            EXPECT_EQ(now, original);
            continue;
        }
        EXPECT_EQ(now, before + Bytes({0}) + c.rest);
        EXPECT_EQ(now.find("geheim"), std::string::npos);
        EXPECT_EQ(now.find(longPassword), std::string::npos);
        CData again;
        const CParseResult parsed = SettingsFromBytes(now, again);
        EXPECT_EQ(parsed.m_nKept, keptBefore);
        EXPECT_TRUE(again.m_strPassword.empty());
        EXPECT_EQ(again.m_strUser, "anna");
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The blanked file must keep mode 0600, because its other fields, such as user and server,
        // are still in it.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // Leaves no temporary file behind; a file that is gone is a failure with its reason.
    EXPECT_EQ(ListDir(m_dir), std::vector<std::string>{"data.ini.damaged-20240101-120000"});
    // The flag starts as true so that the failed call has to reset it, and a caller cannot take
    // the password for removed when it was not.
    bool blanked = true;
    const CSaveResult gone = BlankPasswordField(Path("missing"), blanked);
    EXPECT_FALSE(gone.m_bOk);
    EXPECT_FALSE(blanked);
    EXPECT_FALSE(gone.m_strError.empty());
}
