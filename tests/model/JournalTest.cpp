// The journal of the link list: its records replayed over the file they belong to, a journal
// cut at every byte or damaged in the middle, a second replay, a reset among appended links;
// the hash it is checked with; and the steps of a full save with a crash between any two.
#include "model/Journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempFolderTest.h"
#include "model/Hash64.h"
#include "model/JournalFile.h"
#include "model/LinkRemoval.h"
#include "model/StoreIdentity.h"
#include "model/StoreReader.h"
#include "model/Stores.h"

namespace {

std::unique_ptr<CLink> NewLink(const std::string& url, int index) {
    auto link = std::make_unique<CLink>(url, 0, 0, "local");
    link->SetOptions("d\xE4", 6, 3, 5);
    link->m_iListID = index;
    return link;
}

CLinkArray Links(int n) {
    CLinkArray links;
    for (int i = 0; i < n; ++i) links.push_back(NewLink("http://h/f" + std::to_string(i), i));
    return links;
}

// The list as links.dat would hold it: compares every field at once.
std::string Image(const CLinkArray& links) {
    std::string bytes;
    EXPECT_TRUE(LinksToBytes(links, bytes));
    return bytes;
}

CLinkArray Copy(const CLinkArray& links) {
    CLinkArray copy;
    EXPECT_TRUE(LinksFromBytes(Image(links), copy).Complete());
    return copy;
}

// A session over a list of three links: the server answers two, a fourth link comes, then
// the third gets an error text above 0x7F. Returns the journal; `after` is the list it
// leads to.
std::string SessionJournal(const CStoreIdentity& base, CLinkArray& list) {
    std::string j;
    CJournal::AppendHeader(j, base);
    list[0]->SetState(101, 0, "downloading", "no error");
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 0, *list[0]));
    list[1]->SetState(102, 0, "downloading", "no error");
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 1, *list[1]));
    list.push_back(NewLink("ftp://h/neu.iso", 3));
    EXPECT_TRUE(CJournal::AppendLinkAdded(j, 3, *list[3]));
    list[2]->SetState(103, 77, "finished", "Fehler \x80");
    list[2]->m_iReget = 1;
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 2, *list[2]));
    return j;
}

// Three links, the session's journal over them, and the list it leads to.
struct CSession {
    CLinkArray before = Links(3);
    CStoreIdentity base = CStoreIdentity::Of(Image(before));
    CLinkArray after = Copy(before);
    std::string journal = SessionJournal(base, after);
};

class JournalFileTest : public TempFolderTest {
protected:
    std::string Links() const { return JoinPath(m_dir, kLinksFileName); }
    std::string Journal() const { return JoinPath(m_dir, kJournalFileName); }
    // What a start-up reads from the folder: links.dat, then the journal over it.
    CJournalFile::CLoad Restart(CLinkArray& list) const {
        const CLoadResult file = LoadLinks(Links(), list, ELinkIds::kRowIndex);
        return CJournalFile::Load(Journal(), file, list);
    }
    bool JournalThere() const {
        struct stat st {};
        return ::stat(Journal().c_str(), &st) == 0;
    }
};

}  // namespace

TEST(Hash64, PublishedValuesAndPieces) {
    EXPECT_EQ(CHash64::Of(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(CHash64::Of("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(CHash64::Of("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(CHash64::Of(std::string(100, '\0')), 0x17BB1103C92C502Full);
    const std::string text = "Nobody inspects the spammish repetition";
    EXPECT_EQ(CHash64::Of(text), 0xFBCEA83C8A378BF1ull);
    // Any split into pieces gives the same value.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        CHash64 h;
        h.Update(std::string_view(text).substr(0, cut));
        h.Update(std::string_view(text).substr(cut));
        EXPECT_EQ(h.Digest(), CHash64::Of(text)) << cut;
    }
}

TEST(StoreIdentity, BuiltInPiecesEqualsAtOnceAndTellsFilesApart) {
    std::string bytes(3 * CStoreIdentity::kBlockSize + 12345, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i);
    const CStoreIdentity whole = CStoreIdentity::Of(bytes);
    EXPECT_EQ(whole.m_nSize, bytes.size());
    for (const std::size_t piece : {std::size_t{1000}, CStoreIdentity::kBlockSize, bytes.size()}) {
        CStoreIdentityBuilder b;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            b.Update(std::string_view(bytes).substr(at, piece));
        }
        EXPECT_EQ(b.Finish(), whole) << piece;
    }
    std::string other = bytes;
    other[2 * CStoreIdentity::kBlockSize + 7] ^= 1;
    EXPECT_NE(CStoreIdentity::Of(other), whole);
    EXPECT_NE(CStoreIdentity::Of(""), CStoreIdentity::Of(std::string(1, '\0')));
}

// The parallel reader gives exactly what one thread gives, for whole files and for files
// cut or damaged anywhere.
TEST(StoreReader, ParallelParseEqualsOneThread) {
    CLinkArray links = Links(5000);
    links[4321]->SetURL(std::string(70000, 'u'));  // a 7-byte string prefix mid-list
    const std::string bytes = Image(links);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string badTag = bytes;
    const std::size_t mid = bytes.size() / 2;
    // The class reference of some object near the middle becomes a null tag.
    const std::size_t ref = bytes.find(std::string("\x01\x80", 2), mid);
    ASSERT_NE(ref, std::string::npos);
    badTag[ref] = 0;
    badTag[ref + 1] = 0;
    const Case cases[] = {
        {"whole", bytes},
        {"cut in the middle", bytes.substr(0, mid)},
        {"cut near the end", bytes.substr(0, bytes.size() - 3)},
        {"bad tag", badTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinkArray one;
        const CParseResult r1 = CStoreReader::ParseLinks(c.bytes, one, false, 1);
        for (const unsigned threads : {2u, 3u, 8u}) {
            CLinkArray many;
            const CParseResult rn = CStoreReader::ParseLinks(c.bytes, many, false, threads, 1);
            EXPECT_EQ(rn.m_eDamage, r1.m_eDamage);
            EXPECT_EQ(rn.m_nKept, r1.m_nKept);
            EXPECT_EQ(rn.m_nExpected, r1.m_nExpected);
            EXPECT_EQ(Image(many), Image(one));
        }
    }
    CLinkArray rows;
    ASSERT_TRUE(CStoreReader::ParseLinks(bytes, rows, true, 4, 1).Complete());
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i]->m_iListID, int(i));
}

TEST(Journal, ReplayGivesTheListAndTwiceTheSame) {
    const auto& [before, base, after, j] = CSession();

    CLinkArray list = Copy(before);
    const CJournal::CReplay r = CJournal::Replay(j, base, list);
    EXPECT_EQ(r.m_eOutcome, CJournal::CReplay::kApplied);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kComplete);
    EXPECT_EQ(r.m_nApplied, 4u);
    EXPECT_EQ(r.m_nGoodEnd, j.size());
    EXPECT_EQ(Image(list), Image(after));
    // Every record holds absolute values: a second replay over the result changes nothing.
    const CJournal::CReplay again = CJournal::Replay(j, base, list);
    EXPECT_EQ(again.m_eEnd, CJournal::CReplay::kComplete);
    EXPECT_EQ(Image(list), Image(after));

    // Over another file it does nothing.
    CLinkArray other = Links(3);
    const CJournal::CReplay foreign =
        CJournal::Replay(j, CStoreIdentity::Of(Image(Links(2))), other);
    EXPECT_EQ(foreign.m_eOutcome, CJournal::CReplay::kNotThisBase);
    EXPECT_EQ(Image(other), Image(before));
}

TEST(Journal, ResetAndAppendedLinksInOneJournal) {
    CLinkArray before = Links(4);
    const CStoreIdentity base = CStoreIdentity::Of(Image(before));
    std::string j;
    CJournal::AppendHeader(j, base);
    CLinkArray expected;
    auto add = [&](const std::string& url) {
        expected.push_back(NewLink(url, static_cast<int>(expected.size())));
        EXPECT_TRUE(CJournal::AppendLinkAdded(j, expected.size() - 1, *expected.back()));
    };
    before[3]->SetState(9, 1, "downloading", "no error");
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 3, *before[3]));
    CJournal::AppendListReset(j);
    add("http://h/eins");
    add("http://h/zwei");
    expected[0]->SetState(55, 0, "downloading", "no error");
    expected[0]->m_iReget = -7;  // neither 0 nor 1: written in full
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 0, *expected[0]));
    add("http://h/drei");

    CLinkArray list = Links(4);
    const CJournal::CReplay r = CJournal::Replay(j, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kComplete);
    EXPECT_EQ(r.m_nApplied, 6u);
    EXPECT_EQ(Image(list), Image(expected));
    CJournal::Replay(j, base, list);
    EXPECT_EQ(Image(list), Image(expected));
}

// However a crash cuts the journal, what is whole is applied and nothing else: the list is
// that of a prefix of the records, and the file's end is a torn tail, never damage.
TEST(Journal, CutAtEveryByte) {
    const auto& [before, base, after, j] = CSession();

    // The lists after each whole record, by the offset where the record ends.
    std::vector<std::pair<std::size_t, std::string>> prefixes;
    {
        std::size_t at = CJournal::kHeaderSize;
        CLinkArray list = Copy(before);
        prefixes.emplace_back(at, Image(list));
        while (at < j.size()) {
            const std::size_t n =
                static_cast<unsigned char>(j[at]) | static_cast<unsigned char>(j[at + 1]) << 8;
            at += CJournal::kRecordFrame + n;
            CLinkArray l = Copy(before);
            CJournal::Replay(j.substr(0, at), base, l);
            prefixes.emplace_back(at, Image(l));
        }
    }
    for (std::size_t cut = 0; cut <= j.size(); ++cut) {
        SCOPED_TRACE(cut);
        CLinkArray list = Copy(before);
        const CJournal::CReplay r = CJournal::Replay(j.substr(0, cut), base, list);
        if (cut < CJournal::kHeaderSize) {
            EXPECT_EQ(r.m_eOutcome, CJournal::CReplay::kBadHeader);
            EXPECT_EQ(Image(list), Image(before));
            continue;
        }
        ASSERT_EQ(r.m_eOutcome, CJournal::CReplay::kApplied);
        std::size_t whole = 0;
        while (whole + 1 < prefixes.size() && prefixes[whole + 1].first <= cut) ++whole;
        EXPECT_EQ(r.m_nGoodEnd, prefixes[whole].first);
        EXPECT_EQ(r.m_eEnd, cut == prefixes[whole].first ? CJournal::CReplay::kComplete
                                                         : CJournal::CReplay::kTornTail);
        EXPECT_EQ(Image(list), prefixes[whole].second);
    }
    // Zeros after the last whole record (blocks a crash left unwritten) are a torn tail too.
    CLinkArray list = Copy(before);
    EXPECT_EQ(CJournal::Replay(j + std::string(4096, '\0'), base, list).m_eEnd,
              CJournal::CReplay::kTornTail);
    EXPECT_EQ(Image(list), Image(after));
}

TEST(Journal, DamageInTheMiddleStopsThereAndRecordsThatDoNotFit) {
    const auto& [before, base, after, j] = CSession();
    const std::size_t second = CJournal::kHeaderSize + CJournal::kRecordFrame +
                               static_cast<unsigned char>(j[CJournal::kHeaderSize]);

    // One flipped bit in the second record's body: the first record only.
    std::string flipped = j;
    flipped[second + CJournal::kRecordFrame + 3] ^= 0x10;
    CLinkArray list = Copy(before);
    CJournal::CReplay r = CJournal::Replay(flipped, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kDamaged);
    EXPECT_EQ(r.m_nApplied, 1u);
    EXPECT_EQ(r.m_nGoodEnd, second);
    EXPECT_EQ(list[0]->m_iID, 101);
    EXPECT_EQ(list[1]->m_iID, 0);
    EXPECT_EQ(list.size(), 3u);

    // A change of a link the list does not have (over a shorter list) is damage too.
    std::string tooFar;
    CJournal::AppendHeader(tooFar, base);
    EXPECT_TRUE(CJournal::AppendLinkChanged(tooFar, 7, *before[0]));
    list = Copy(before);
    r = CJournal::Replay(tooFar, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kDamaged);
    EXPECT_EQ(r.m_nApplied, 0u);

    // A wrong header check.
    std::string header = j;
    header[15] ^= 1;
    EXPECT_EQ(CJournal::Replay(header, base, list).m_eOutcome, CJournal::CReplay::kBadHeader);
}

// A crash at every step of a full save: each start-up finds the list as it was.
TEST_F(JournalFileTest, FullSaveSurvivesACrashBetweenAnyTwoSteps) {
    CLinkArray list = ::Links(3);
    ASSERT_TRUE(SaveLinks(Links(), list).m_bOk);
    CJournalFile::CStart start{CJournalFile::CStart::kNoJournal,
                               CStoreIdentity::Of(ReadFile(Links())), 0};
    CJournalFile file(Links(), Journal());
    file.Start(start);

    auto record = [&](std::size_t i, int id, bool expectWritten = true) {
        list[i]->SetState(id, 0, "downloading", "no error");
        std::string r;
        EXPECT_TRUE(CJournal::AppendLinkChanged(r, i, *list[i]));
        bool written = false;
        EXPECT_TRUE(file.Append(r, written).m_bOk);
        EXPECT_EQ(written, expectWritten);
    };
    auto expectRestart = [&](const char* when) {
        SCOPED_TRACE(when);
        CLinkArray back;
        const CJournalFile::CLoad load = Restart(back);
        EXPECT_NE(load.m_eState, CJournalFile::CLoad::kForeign);
        EXPECT_NE(load.m_eState, CJournalFile::CLoad::kDamaged);
        EXPECT_EQ(Image(back), Image(list));
    };
    record(0, 11);
    expectRestart("after an append");

    // The save's steps by hand, as Fold takes them, with a crash after each.
    file.BeginCarry();
    std::string pieces;
    ASSERT_TRUE(LinksToBytes(list, pieces));
    const std::size_t carriedFrom = ReadFile(Journal()).size();
    record(1, 12);  // made after the save began: not in its file
    CStagedFile staged;
    ASSERT_TRUE(StageFile(Links(), {pieces}, staged).m_bOk);
    expectRestart("new links.dat written beside the old");
    const std::string journalBefore = ReadFile(Journal());
    std::string folded;
    CJournal::AppendFolded(folded, staged.m_identity, carriedFrom);
    WriteFile(Journal(), journalBefore + folded);
    expectRestart("journal told of the new file");
    ASSERT_TRUE(CommitStagedFile(staged).m_bOk);
    expectRestart("new links.dat in place, old journal still there");
    // The start-up above kept that journal for its records; the next full save replaces it.
    DiscardStagedFile(staged);

    // And Fold itself, with the records made during it carried into the next journal.
    file.Start(CJournalFile::CStart{});
    {
        CLinkArray back;
        const CJournalFile::CLoad load = Restart(back);
        file.Start(load.m_start);
    }
    EXPECT_FALSE(file.Appendable());  // over a newer links.dat than it names: a full save first
    file.BeginCarry();
    ASSERT_TRUE(LinksToBytes(list, pieces));
    record(2, 13, false);  // kept for the journal after the save
    const CJournalFile::CFold fold = file.Fold({pieces}, false);
    ASSERT_TRUE(fold.m_result.m_bOk) << fold.m_result.m_strError;
    EXPECT_EQ(fold.m_nLinksBytes, pieces.size());
    EXPECT_GT(fold.m_nJournalBytes, CJournal::kHeaderSize);
    EXPECT_TRUE(file.Appendable());
    expectRestart("after a full save with a change made during it");
    record(0, 14);
    expectRestart("an append after the full save");

    // The last save leaves no journal.
    ASSERT_TRUE(LinksToBytes(list, pieces));
    ASSERT_TRUE(file.Fold({pieces}, true).m_result.m_bOk);
    EXPECT_FALSE(JournalThere());
    EXPECT_EQ(ReadFile(Links()), pieces);
    expectRestart("after the last save");
}

TEST_F(JournalFileTest, StartUpCutsATornEndAndPutsDamageAndStrangersAside) {
    CLinkArray links = ::Links(3);
    ASSERT_TRUE(SaveLinks(Links(), links).m_bOk);
    const CStoreIdentity base = CStoreIdentity::Of(ReadFile(Links()));
    CLinkArray after = Copy(links);
    const std::string j = SessionJournal(base, after);

    // Torn: the whole records apply, the file is cut to them, appending goes on after them.
    WriteFile(Journal(), j.substr(0, j.size() - 5));
    CLinkArray list;
    CJournalFile::CLoad load = Restart(list);
    EXPECT_EQ(load.m_eState, CJournalFile::CLoad::kReplayed);
    EXPECT_EQ(load.m_replay.m_eEnd, CJournal::CReplay::kTornTail);
    EXPECT_EQ(load.m_start.m_eState, CJournalFile::CStart::kOpen);
    EXPECT_EQ(ReadFile(Journal()).size(), load.m_replay.m_nGoodEnd);
    EXPECT_EQ(list.size(), 4u);  // the appended link is whole, the last change is not

    // Damaged in the middle: moved aside, owner-only; the first record applies.
    std::string damaged = j;
    damaged[CJournal::kHeaderSize + CJournal::kRecordFrame + 60] ^= 0x40;
    WriteFile(Journal(), damaged);
    load = Restart(list);
    EXPECT_EQ(load.m_eState, CJournalFile::CLoad::kDamaged);
    EXPECT_FALSE(JournalThere());
    ASSERT_FALSE(load.m_strAsidePath.empty());
    EXPECT_EQ(ReadFile(load.m_strAsidePath), damaged);
    struct stat st {};
    ASSERT_EQ(::stat(load.m_strAsidePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(load.m_start.m_eState, CJournalFile::CStart::kStale);
    unlink(load.m_strAsidePath.c_str());

    // A journal of another links.dat, and one without links.dat: not applied, put aside.
    std::string stranger;
    CJournal::AppendHeader(stranger, CStoreIdentity::Of("another file"));
    WriteFile(Journal(), stranger);
    load = Restart(list);
    EXPECT_EQ(load.m_eState, CJournalFile::CLoad::kForeign);
    EXPECT_EQ(load.m_eWhy, CJournalFile::CLoad::kOtherFile);
    EXPECT_EQ(Image(list), Image(links));
    EXPECT_EQ(load.m_start.m_eState, CJournalFile::CStart::kNoJournal);
    unlink(load.m_strAsidePath.c_str());

    WriteFile(Journal(), j);
    unlink(Links().c_str());
    list.clear();
    load = Restart(list);
    EXPECT_EQ(load.m_eState, CJournalFile::CLoad::kForeign);
    EXPECT_EQ(load.m_eWhy, CJournalFile::CLoad::kNoLinksFile);
    EXPECT_TRUE(list.empty());
    unlink(load.m_strAsidePath.c_str());
}

// Removals of one link, of several (single ones and runs) and of all, among other records:
// the replay gives the list the window had, the links after each removal at their new
// indexes; a removal made for a list of another length, or in a journal of the first
// version (which has no removals), is damage.
TEST(Journal, RemovalsMoveTheLinksAfterThemDown) {
    CLinkArray before = Links(10);
    const CStoreIdentity base = CStoreIdentity::Of(Image(before));
    CLinkArray expected = Copy(before);
    std::string j;
    CJournal::AppendHeader(j, base);
    auto remove = [&](const CRemovedLinks& removed) {
        EXPECT_TRUE(CJournal::AppendLinksRemoved(j, expected.size(), removed));
        ASSERT_TRUE(RemoveLinksAt(expected, removed));
    };
    remove({4});
    // The link that was at 6 is at 5 now; its change names its new index.
    expected[5]->SetState(77, 5, "finished", "no error");
    EXPECT_TRUE(CJournal::AppendLinkChanged(j, 5, *expected[5]));
    remove({0, 2, 3, 7});  // a single one, a run, a single one
    expected.push_back(NewLink("http://h/neu", static_cast<int>(expected.size())));
    EXPECT_TRUE(CJournal::AppendLinkAdded(j, expected.size() - 1, *expected.back()));
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected[3]->URL(), "http://h/f7");
    EXPECT_EQ(expected[3]->m_iListID, 3);

    CLinkArray list = Copy(before);
    CJournal::CReplay r = CJournal::Replay(j, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kComplete);
    EXPECT_EQ(r.m_nApplied, 4u);
    EXPECT_EQ(Image(list), Image(expected));

    // Everything goes, then the list grows again.
    remove({0, 1, 2, 3, 4, 5});
    expected.push_back(NewLink("http://h/danach", 0));
    EXPECT_TRUE(CJournal::AppendLinkAdded(j, 0, *expected.back()));
    list = Copy(before);
    r = CJournal::Replay(j, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kComplete);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->URL(), "http://h/danach");

    // A removal for a list of another length does not fit.
    std::string other;
    CJournal::AppendHeader(other, base);
    EXPECT_TRUE(CJournal::AppendLinksRemoved(other, 11, {1}));
    list = Copy(before);
    r = CJournal::Replay(other, base, list);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kDamaged);
    EXPECT_EQ(Image(list), Image(before));

    // The header says version 2; read as version 1 (with its check made anew), the removal
    // is unknown there.
    EXPECT_EQ(j[8], 2);
    std::string old = j;
    old[8] = 1;
    const std::uint32_t check =
        static_cast<std::uint32_t>(CHash64::Of(std::string_view(old).substr(0, 28)) & 0xFFFFFFFFu);
    for (int b = 0; b < 4; ++b) old[28 + b] = static_cast<char>((check >> (8 * b)) & 0xFF);
    list = Copy(before);
    r = CJournal::Replay(old, base, list);
    EXPECT_EQ(r.m_eOutcome, CJournal::CReplay::kApplied);
    EXPECT_EQ(r.m_eEnd, CJournal::CReplay::kDamaged);
    EXPECT_EQ(r.m_nApplied, 0u);
    // A version the reader does not know is no journal of its own.
    old[8] = 3;
    EXPECT_EQ(CJournal::Replay(old, base, list).m_eOutcome, CJournal::CReplay::kBadHeader);
}
