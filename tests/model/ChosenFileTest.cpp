// The export's file on disk: through symbolic links, keeping hard links, in place in a
// folder that takes no new file, and never a half-written old file where a rename can be
// used.
#include "model/ChosenFile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "TempFolderTest.h"
#include "tests/support/WithoutFileOverride.h"

namespace {

// Every test writes the same two pieces, and m_bytes is their plain concatenation, so the two
// constants must change together.
class ChosenFileTest : public TempFolderTest {
protected:
    void TearDown() override {
        // A test may leave the folder at 0500, where nothing can be unlinked, so write permission
        // comes back first. Then `sub` is emptied, since rmdir takes only an empty folder, before
        // the base class cleans up.
        chmod(m_dir.c_str(), 0700);
        const std::string sub = Path("sub");
        for (const auto& n : ListDir(sub)) unlink(JoinPath(sub, n).c_str());
        rmdir(sub.c_str());
        TempFolderTest::TearDown();
    }
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        // stat follows links, so this is the inode of the final target; 0 stands for a failed
        // call.
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static bool IsLink(const std::string& path) {
        struct stat st {};
        // lstat looks at the name itself, where stat would report the target and never see a link.
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    const std::vector<std::string> m_pieces{"http://a/1\r\n", "http://a/2\r\n"};
    const std::string m_bytes = "http://a/1\r\nhttp://a/2\r\n";
};

TEST_F(ChosenFileTest, ASymbolicLinkStaysAndItsTargetGetsTheContent) {
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
    WriteFile(Path("sub/real.txt"), "old content that is longer than the new one");
    // An unusual mode, checked at the end: a replacement file made by rename has its own mode
    // unless the old one is carried over.
    ASSERT_EQ(chmod(Path("sub/real.txt").c_str(), 0640), 0);
    // A relative link to a relative link in another folder, and an absolute one before them.
    ASSERT_EQ(symlink("sub/real.txt", Path("rel.txt").c_str()), 0);
    // A relative target counts from the folder holding the link, so ../rel.txt leads out of `sub`.
    // The whole chain is abs.txt, sub/up.txt, rel.txt, sub/real.txt; resolving against the wrong
    // folder would miss the file.
    ASSERT_EQ(symlink("../rel.txt", Path("sub/up.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("sub/up.txt").c_str(), Path("abs.txt").c_str()), 0);
    for (const char* name : {"rel.txt", "abs.txt"}) {
        SCOPED_TRACE(name);
        // Resetting the content keeps the second pass from succeeding on what the first one wrote.
        WriteFile(Path("sub/real.txt"), "old");
        const CChosenFileResult r = WriteChosenFile(Path(name), m_pieces);
        ASSERT_TRUE(r.m_save.m_bOk) << r.m_save.m_strError;
        // The result names the path the caller chose, not the one the links led to.
        EXPECT_EQ(r.m_save.m_strPath, Path(name));
        EXPECT_EQ(ReadFile(Path("sub/real.txt")), m_bytes);
        EXPECT_TRUE(IsLink(Path(name)));
        EXPECT_TRUE(IsLink(Path("rel.txt")) && IsLink(Path("sub/up.txt")));
        EXPECT_FALSE(r.m_bInPlace) << "the target's folder takes the temporary file";
    }
    struct stat st {};
    ASSERT_EQ(stat(Path("sub/real.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The exact listing also proves that no temporary file stayed behind.
    EXPECT_EQ(ListDir(Path("sub")), (std::vector<std::string>{"real.txt", "up.txt"}));

    // A link to nothing makes its target; a cycle is refused.
    ASSERT_EQ(symlink("sub/new.txt", Path("dangling.txt").c_str()), 0);
    ASSERT_TRUE(WriteChosenFile(Path("dangling.txt"), m_pieces).m_save.m_bOk);
    EXPECT_EQ(ReadFile(Path("sub/new.txt")), m_bytes);
    EXPECT_TRUE(IsLink(Path("dangling.txt")));
    unlink(Path("sub/new.txt").c_str());
    // symlink does not check its target, so loop1 can point to loop2 before that exists.
    ASSERT_EQ(symlink("loop2", Path("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", Path("loop2").c_str()), 0);
    const CChosenFileResult loop = WriteChosenFile(Path("loop1"), m_pieces);
    EXPECT_FALSE(loop.m_save.m_bOk);
    EXPECT_EQ(loop.m_save.m_iErrno, ELOOP);
    EXPECT_FALSE(loop.m_bOldOverwritten);
}

TEST_F(ChosenFileTest, AHardLinkKeepsBothNamesOnTheOneFile) {
    WriteFile(Path("a.txt"), "old content that is longer than the new one");
    ASSERT_EQ(link(Path("a.txt").c_str(), Path("b.txt").c_str()), 0);
    const ino_t inode = Inode(Path("a.txt"));
    // A rename would give a.txt a new inode and leave b.txt with the old content, so a file with a
    // second name has to be written in place.
    const CChosenFileResult r = WriteChosenFile(Path("a.txt"), m_pieces);
    ASSERT_TRUE(r.m_save.m_bOk) << r.m_save.m_strError;
    EXPECT_TRUE(r.m_bInPlace);
    EXPECT_EQ(Inode(Path("a.txt")), inode);
    EXPECT_EQ(Inode(Path("b.txt")), inode);
    // The old text has 43 bytes and the new one 24; without truncation, 19 old bytes would remain
    // at the end.
    EXPECT_EQ(ReadFile(Path("b.txt")), m_bytes);
    EXPECT_EQ(ListDir(m_dir), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ChosenFileTest, AFolderThatTakesNoNewFileGetsItsWritableFileWrittenInPlace) {
    WriteFile(Path("out.txt"), "old content that is longer than the new one");
    ASSERT_EQ(chmod(Path("out.txt").c_str(), 0600), 0);
    const ino_t inode = Inode(Path("out.txt"));
    // Without write permission on the folder, no file can be created or renamed in it, while
    // out.txt itself stays writable. Everything the test needs there must exist before this line.
    ASSERT_EQ(chmod(m_dir.c_str(), 0500), 0);
    // Root is not held back by permission bits, so the 0500 would refuse nothing; where they
    // cannot be enforced the test is skipped, and TearDown still restores the folder.
    CWithoutFileOverride asUser;
    if (!asUser.Active()) GTEST_SKIP() << "file permissions cannot be put in force here";

    const CChosenFileResult r = WriteChosenFile(Path("out.txt"), m_pieces);
    ASSERT_TRUE(r.m_save.m_bOk) << r.m_save.m_strError;
    EXPECT_TRUE(r.m_bInPlace);
    EXPECT_EQ(ReadFile(Path("out.txt")), m_bytes);
    EXPECT_EQ(Inode(Path("out.txt")), inode);
    EXPECT_EQ(ListDir(m_dir), std::vector<std::string>{"out.txt"});

    // An empty export empties it; a new name cannot be made there.
    ASSERT_TRUE(WriteChosenFile(Path("out.txt"), {}).m_save.m_bOk);
    EXPECT_EQ(ReadFile(Path("out.txt")), "");
    const CChosenFileResult fresh = WriteChosenFile(Path("new.txt"), m_pieces);
    EXPECT_FALSE(fresh.m_save.m_bOk);
    EXPECT_EQ(fresh.m_save.m_iErrno, EACCES);
    EXPECT_FALSE(fresh.m_bOldOverwritten);
    EXPECT_EQ(ListDir(m_dir), std::vector<std::string>{"out.txt"});

    // Neither folder nor file writable: the old file stays as it was, and says so.
    WriteFile(Path("out.txt"), "old");
    // With 0400 the way in place is closed too, after the folder has already ruled out the rename.
    ASSERT_EQ(chmod(Path("out.txt").c_str(), 0400), 0);
    const CChosenFileResult locked = WriteChosenFile(Path("out.txt"), m_pieces);
    EXPECT_FALSE(locked.m_save.m_bOk);
    EXPECT_FALSE(locked.m_bOldOverwritten);
    EXPECT_EQ(ReadFile(Path("out.txt")), "old");
}

// A write that fails half-way (the file size limit, as a full disk would): through a rename
// the old file is whole; in place it is whole or the result says it is not.
TEST_F(ChosenFileTest, AFailedWriteLeavesTheOldFileOrSaysItIsIncomplete) {
    const std::string old = "old content";
    // 64 pieces of 1024 bytes make 65536, far beyond the 4096 allowed below, so the write breaks
    // off after a part of the content.
    const std::vector<std::string> big(64, std::string(1024, 'x'));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that
    // WriteChosenFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto withSmallLimit = [&](const std::string& path) {
        rlimit small = saved;
        // Only the soft limit is lowered, since an unprivileged process could not raise the hard
        // one again. It is restored right after the call, so that the test's own files are not
        // cut.
        small.rlim_cur = 4096;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const CChosenFileResult r = WriteChosenFile(path, big);
        setrlimit(RLIMIT_FSIZE, &saved);
        return r;
    };

    WriteFile(Path("single.txt"), old);
    const CChosenFileResult renamed = withSmallLimit(Path("single.txt"));
    EXPECT_FALSE(renamed.m_save.m_bOk);
    EXPECT_FALSE(renamed.m_bOldOverwritten);
    EXPECT_EQ(ReadFile(Path("single.txt")), old);

    WriteFile(Path("linked.txt"), old);
    // The second name forces the write in place, where no untouched copy waits behind a rename.
    ASSERT_EQ(link(Path("linked.txt").c_str(), Path("other.txt").c_str()), 0);
    const CChosenFileResult inPlace = withSmallLimit(Path("linked.txt"));
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(inPlace.m_save.m_bOk);
    EXPECT_TRUE(inPlace.m_bInPlace);
    EXPECT_FALSE(inPlace.m_save.m_strError.empty());
    // Both outcomes are allowed, but a cleared flag is a promise that the old bytes are whole.
    // With the flag set, what remains in the file is left open.
    if (!inPlace.m_bOldOverwritten) {
        EXPECT_EQ(ReadFile(Path("linked.txt")), old);
    }
    // Neither failure may leave a temporary file in the folder.
    EXPECT_EQ(ListDir(m_dir), (std::vector<std::string>{"linked.txt", "other.txt", "single.txt"}));
}

}  // namespace
