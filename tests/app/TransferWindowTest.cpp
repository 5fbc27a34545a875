// Export and import through the window: the export dialog and its first showing, the file it
// writes, a failed export that leaves the old file, and the import with its question, the
// directory it gives the links and the batch it starts.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "ConnectedWindowFixture.h"
#include "ModalActions.h"
#include "dialogs/ExportDialog.h"
#include "model/LinkFile.h"
#include "tests/support/WithoutFileOverride.h"

namespace {

// Box texts are compared byte by byte in a one-byte encoding where \xE4 is "ä". The hex escape
// ends at the "h", which is no hex digit, so the literal needs no split here.
const char kQuestion[] = "Soll FileName als Downloadverzeichnis gew\xE4hlt werden ?";

// Even indexes keep the "local" given at construction, odd ones become "finished", with an empty
// last argument for i % 4 == 1 and "no error" for i % 4 == 3. With n = 8, links 0, 2, 4 and 6 are
// local, 1 and 5 have the empty text, and 3 and 7 have "no error".
CLinkArray MixedLinks(std::size_t n) {
    CLinkArray links;
    for (std::size_t i = 0; i < n; ++i) {
        auto link = std::make_unique<CLink>("http://h.example/files/f" + std::to_string(i) + ".zip",
                                            0, 0, "local");
        if (i % 2 == 1)
            link->SetState(static_cast<int>(i), 5, "finished", i % 4 == 1 ? "" : "no error");
        link->m_iListID = static_cast<int>(i);
        links.push_back(std::move(link));
    }
    return links;
}

class TransferWindowTest : public ConnectedWindowTest {
protected:
    // Runs "Exportieren" with the two choices and the file picked.
    void Export(CMainDialog& w, int whichId, int formatId, const QString& path) {
        // The dialog's clicks and the picked file are set up before the menu action is triggered.
        // The trigger returns only when both dialogs are done, so anything arranged after it would
        // come too late.
        WhenModal<CExportDialog>([=](CExportDialog& d) {
            Click(d, whichId);
            Click(d, formatId);
            d.Item<QPushButton>(IDOK)->click();
        });
        m_files.Pick(path);
        w.MenuAction(40020)->trigger();
    }
};

}  // namespace

TEST_F(TransferWindowTest, TheFirstExportShowsNothingTickedAndAsksForBothChoices) {
    RunScripted([&](CMainDialog& w) {
        WhenModal<CExportDialog>([&](CExportDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportieren"));
            // A radio group is addressed by the id of its first button: 1025 stands for 1025 to
            // 1027, and 1028 for 1028 and 1029.
            EXPECT_EQ(d.RadioGroup(1025)->checkedButton(), nullptr);
            EXPECT_EQ(d.RadioGroup(1028)->checkedButton(), nullptr);
            EXPECT_EQ(d.RadioGroup(1025)->buttons().size(), 3);
            EXPECT_EQ(d.RadioGroup(1028)->buttons().size(), 2);
            Click(d, 1025);
            // Only the first group has a choice at this point, so OK is refused with a box. The
            // same dialog is then completed with 1029 and accepted.
            d.Item<QPushButton>(IDOK)->click();
            EXPECT_TRUE(d.isVisible()) << "a choice is missing: the dialog stays";
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].m_strText, "Bitte zuerst eine Auswahl treffen !");
            EXPECT_EQ(m_boxes.Boxes()[0].m_strTitle, IMessageBoxService::ApplicationName());
            EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_OK);
            Click(d, 1029);
            d.Item<QPushButton>(IDOK)->click();
        });
        m_files.Cancel();
        w.MenuAction(40020)->trigger();
        // Exactly one request also shows that the refused OK did not get as far as the file
        // dialog.
        ASSERT_EQ(m_files.Requests().size(), 1u);
        const CFileDialogRequest& r = m_files.Requests()[0];
        EXPECT_TRUE(r.m_bSave);
        EXPECT_TRUE(r.m_bOverwritePrompt);
        EXPECT_EQ(r.m_strFilter, "");
        EXPECT_EQ(r.m_strDefaultExt, "");
        EXPECT_EQ(r.m_strFileName, "");
        // The next showing shows the last choice; Cancel there asks for no file.
        WhenModal<CExportDialog>([&](CExportDialog& d) {
            // The choices are kept although the file dialog of the first showing was cancelled and
            // nothing was exported.
            EXPECT_EQ(d.RadioGroup(1025)->checkedButton(), d.Item<QAbstractButton>(1025));
            EXPECT_EQ(d.RadioGroup(1028)->checkedButton(), d.Item<QAbstractButton>(1029));
            d.Item<QPushButton>(IDCANCEL)->click();
        });
        w.MenuAction(40020)->trigger();
        // Both counts still stand at the one entry from the first showing, so the cancelled dialog
        // added neither a file request nor a box.
        EXPECT_EQ(m_files.Requests().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes().size(), 1u);
        w.close();
    });
}

TEST_F(TransferWindowTest, ExportWritesTheChosenLinksInTheChosenFormat) {
    Write("links.dat", LinksBytes(MixedLinks(8)));
    RunScripted([&](CMainDialog& w) {
        struct Case {
            int which, format;
            EExportSelection selection;
            EExportFormat kind;
        };
        // Each button of both groups is used at least once. The expected bytes come from
        // ExportBytes itself, so this checks that the ids reach the right selection and format and
        // that the file arrives whole, not what the formats look like.
        const Case cases[] = {
            {1025, 1028, EExportSelection::kAll, EExportFormat::kLinkFile},
            {1026, 1029, EExportSelection::kLocal, EExportFormat::kHtmlPage},
            {1027, 1029, EExportSelection::kFailed, EExportFormat::kHtmlPage},
        };
        for (const Case& c : cases) {
            // The old content is put back for each case, so an export that wrote nothing cannot
            // pass on the previous case's result.
            Write("out.txt", "old content");
            Export(w, c.which, c.format, PathOf("out.txt"));
            EXPECT_EQ(Read("out.txt"), ExportBytes(w.m_links, c.selection, c.kind)) << c.which;
        }
        EXPECT_EQ(m_boxes.Boxes().size(), 0u);
        // QDir leaves out names with a leading dot unless QDir::Hidden is given, so without the
        // flag a hidden temporary file would go unnoticed.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".tmp-").size(),
                  0);
        w.close();
    });
}

// A write that fails half-way (here: the file size limit, as a full disk would) and a folder
// that does not exist: the user hears which file and why, and an existing file stays.
TEST_F(TransferWindowTest, AFailedExportLeavesAnExistingFileAsItWas) {
    // 200 links are needed to pass the 4096-byte limit set below: a line takes 31 to 33 bytes with
    // its CRLF, 6490 bytes in all.
    Write("links.dat", LinksBytes(MixedLinks(200)));
    RunScripted([&](CMainDialog& w) {
        Write("out.txt", "old content");
        struct rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit
        // returns an error that the export can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        // Only the soft limit is lowered. A process without privileges could not raise a lowered
        // hard limit again.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        Export(w, 1025, 1028, PathOf("out.txt"));
        // The limit goes back before the signal handler does, so there is no moment in which a
        // write could still hit the small limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(Read("out.txt"), "old content");
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".tmp-").size(),
                  0);

        Export(w, 1025, 1028, PathOf("missing-folder/out.txt"));
        // Both failures are collected here in order: boxes[0] is from the size limit, boxes[1]
        // from the missing folder.
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        for (const std::string& box : boxes) {
            // rfind with position 0 tests for a prefix. \x84 and \x93 are the opening and closing
            // German quotation marks in Windows-1252, set around the file name.
            EXPECT_EQ(box.rfind("Error: Die Datei \x84", 0), 0u) << box;
            EXPECT_NE(box.find("konnte nicht geschrieben werden"), std::string::npos) << box;
        }
        EXPECT_NE(boxes[0].find(PathOf("out.txt").toStdString() + "\x93"), std::string::npos);
        EXPECT_NE(boxes[0].find("File too large"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("missing-folder/out.txt"), std::string::npos);
        EXPECT_NE(boxes[1].find("No such file or directory"), std::string::npos) << boxes[1];
        w.close();
    });
}

// The file the user picked is the one written: a symbolic link's target (the link stays),
// every name of a hard-linked file, and a writable file in a folder that takes no new one.
TEST_F(TransferWindowTest, ExportWritesThroughLinksAndIntoAFolderThatTakesNoNewFile) {
    Write("links.dat", LinksBytes(MixedLinks(8)));
    RunScripted([&](CMainDialog& w) {
        const std::string expected =
            ExportBytes(w.m_links, EExportSelection::kAll, EExportFormat::kLinkFile);
        const std::string dir = Dir();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("ro"));
        struct stat st {};

        Write("target.txt", "old content");
        // A relative link target is resolved from the folder of the link, not from the working
        // directory, so the bare name is enough.
        ASSERT_EQ(symlink("target.txt", (dir + "/link.txt").c_str()), 0);
        Export(w, 1025, 1028, PathOf("link.txt"));
        EXPECT_EQ(Read("target.txt"), expected);
        // lstat looks at the link itself, where stat would follow it and report the regular file
        // behind it.
        ASSERT_EQ(lstat((dir + "/link.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));

        Write("a.txt", "old content");
        ASSERT_EQ(link((dir + "/a.txt").c_str(), (dir + "/b.txt").c_str()), 0);
        Export(w, 1025, 1028, PathOf("a.txt"));
        // Renaming a new file over a.txt would leave b.txt with the old content and bring the link
        // count down to 1. Both checks hold only if the bytes go into the existing file.
        EXPECT_EQ(Read("b.txt"), expected);
        ASSERT_EQ(stat((dir + "/a.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u);

        Write("ro/out.txt", "old content");
        // Mode 0500 allows entering and listing the folder but not creating or renaming in it,
        // while out.txt itself stays writable. The file therefore has to be written before this
        // call.
        ASSERT_EQ(chmod((dir + "/ro").c_str(), 0500), 0);
        {
            // A privileged process may pass over file permissions, and then the folder would
            // refuse nothing. The checks run only while the override is off, and the scope ends
            // before the mode is restored.
            CWithoutFileOverride asUser;
            if (asUser.Active()) {
                Export(w, 1025, 1028, PathOf("ro/out.txt"));
                EXPECT_EQ(Read("ro/out.txt"), expected);
                EXPECT_TRUE(NewBoxes().empty());
                // A new file cannot be made there: the user hears why.
                Export(w, 1025, 1028, PathOf("ro/new.txt"));
                const std::vector<std::string> boxes = NewBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].find("ro/new.txt\x93 konnte nicht geschrieben werden"),
                          std::string::npos)
                    << boxes[0];
                EXPECT_NE(boxes[0].find("Permission denied"), std::string::npos) << boxes[0];
            } else {
                // This fails rather than skips, so a run that could not check the permissions does
                // not count as passed.
                ADD_FAILURE() << "file permissions cannot be put in force here";
            }
        }
        // Deleting the folder's entries needs write permission on it, so the mode must be restored
        // before the test directory can be cleaned up.
        chmod((dir + "/ro").c_str(), 0700);
        EXPECT_EQ(QDir(PathOf("ro")).entryList(QDir::Hidden | QDir::Files),
                  QStringList{QStringLiteral("out.txt")});
        EXPECT_TRUE(NewBoxes().empty());
        w.close();
    });
}

TEST_F(TransferWindowTest, ImportAsksForTheDirectoryAndRestoresTheSettings) {
    WriteDownloadDir("/srv/dl");
    struct Case {
        int answer;
        const char* dir;
    };
    // "Ja" gives the links the name of the imported file as their directory, "Nein" leaves them
    // the configured one.
    for (const Case c : {Case{IDYES, "photos.txt"}, Case{IDNO, "/srv/dl"}}) {
        SCOPED_TRACE(c.dir);
        // Both rounds share one fixture, so the recorded boxes, the counters of what has been seen
        // and the sockets are reset. Otherwise the second round would be measured against the
        // counts of the first.
        m_boxes.Clear();
        m_nBoxesSeen = 0;
        m_nSeen = 0;
        m_sockets.sockets.clear();
        // The input mixes CRLF, bare LF, an empty line and a last line without an end. The https
        // and mailto lines are dropped, while the upper-case FTP line is kept with its spelling
        // unchanged, which leaves three links.
        Write("photos.txt",
              "http://a.example/1.zip\r\n https://skip\r\n\r\nhttps://b.example/x\r\n"
              "FTP://C.EXAMPLE/2.ISO\nmailto:x\nhttp://d.example/dir/");
        // The first round ends with three links stored, so the list is emptied for the ids and the
        // count to start from 0 again.
        Write("links.dat", LinksBytes({}));
        RunScripted([&](CMainDialog& w) {
            LogIn(w);
            // What the login produced is taken out here, so the checks below see only the boxes
            // and commands of the import.
            NewBoxes();
            NewlySent();
            m_files.Pick(PathOf("photos.txt"));
            m_boxes.Answer(c.answer);
            w.MenuAction(40007)->trigger();
            ASSERT_EQ(NewBoxes(), std::vector<std::string>{std::string("Frage: ") + kQuestion});
            EXPECT_EQ(m_boxes.Boxes().back().m_uType, MB_YESNO);
            EXPECT_FALSE(m_files.Requests().back().m_bSave);
            EXPECT_EQ(m_files.Requests().back().m_strFilter, "");
            const char* urls[] = {"http://a.example/1.zip", "FTP://C.EXAMPLE/2.ISO",
                                  "http://d.example/dir/"};
            ASSERT_EQ(w.m_links.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                const CLink& l = *w.m_links[i];
                EXPECT_EQ(l.URL(), urls[i]);
                EXPECT_EQ(l.Status(), "local");
                EXPECT_EQ(l.DownloadDir(), c.dir);
                EXPECT_EQ(l.m_iTries, 6);
                EXPECT_EQ(l.m_iListID, static_cast<int>(i));
            }
            EXPECT_EQ(Cell(w, 1, 0), QStringLiteral("2.ISO"));
            EXPECT_EQ(Cell(w, 2, 0), QString());
            // The answer affects the imported links only; even after "Ja" the configured directory
            // is unchanged.
            EXPECT_EQ(w.m_data.GetDownloadDir(), "/srv/dl");
            // The submission batch starts with the first imported link.
            const std::vector<std::string> sent = NewlySent();
            // Three links were imported but only one GET has gone out; its 6 is the m_iTries
            // checked above.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].rfind("GET \"http://a.example/1.zip\" 6 ", 0), 0u) << sent[0];
            EXPECT_NE(sent[0].find(std::string("\"") + c.dir + "\""), std::string::npos);
            w.close();
        });
        // The imported links are in the stores at the end.
        CLinkArray saved;
        ASSERT_TRUE(LinksFromBytes(Read("links.dat"), saved).Complete());
        EXPECT_EQ(saved.size(), 3u);
    }
}

TEST_F(TransferWindowTest, AFileThatCannotBeOpenedIsReportedAndNothingIsAsked) {
    RunScripted([&](CMainDialog& w) {
        m_files.Pick(PathOf("no-such-file.txt"));
        w.MenuAction(40007)->trigger();
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Error: Die Datei \x84", 0), 0u) << boxes[0];
        // The literal is split after \xF6 because the "ff" that follows are hex digits and would
        // be read as part of the escape.
        EXPECT_NE(boxes[0].find("no-such-file.txt\x93 konnte nicht ge\xF6"
                                "ffnet werden"),
                  std::string::npos)
            << boxes[0];
        EXPECT_TRUE(w.m_links.empty());
        // A cancelled file dialog does nothing at all.
        m_files.Cancel();
        w.MenuAction(40007)->trigger();
        EXPECT_TRUE(NewBoxes().empty());
        w.close();
    });
}

// An export of the imported list gives the file back byte for byte.
TEST_F(TransferWindowTest, ALinkFileImportedAndExportedAgainIsTheSame) {
    // The bytes can only come back unchanged because each line is one the import keeps and ends in
    // CRLF. The blank inside and at the end of the second address and the upper-case scheme of the
    // third must survive untrimmed and unconverted.
    const std::string file = "http://a.example/1.zip\r\nftp://b.example/x y \r\nHTTP://c/\r\n";
    Write("in.txt", file);
    RunScripted([&](CMainDialog& w) {
        m_files.Pick(PathOf("in.txt"));
        m_boxes.Answer(IDNO);
        w.MenuAction(40007)->trigger();
        ASSERT_EQ(w.m_links.size(), 3u);
        Export(w, 1025, 1028, PathOf("out.txt"));
        EXPECT_EQ(Read("out.txt"), file);
        w.close();
    });
}
