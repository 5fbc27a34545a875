// The stores as the window uses them: rows of loaded links, "reset Liste ", saving into the
// start folder, saves soon after changes, failed saves, damaged files, the termination
// signals, and the password kept out of data.ini.
#include <QAbstractItemModel>
#include <QPushButton>

#include <unistd.h>
#include <csignal>

#include <fstream>
#include <iterator>

#include "WindowFixture.h"
#include "app/ClientApp.h"
#include "model/Journal.h"
#include "platform/ListCtrl.h"
#include "tests/support/MainWindowHelpers.h"

namespace {

CLinkArray ThreeLinks(int listIds[3]) {
    CLinkArray links;
    links.push_back(std::make_unique<CLink>("http://a.example/eins.zip", 0, 0, "local"));
    links.push_back(std::make_unique<CLink>("ftp://b.example/pub/zwei.iso", 17, 512, "finished"));
    links.back()->SetState(17, 512, "finished", "no error");
    links.push_back(std::make_unique<CLink>("http://c.example/", 18, -1, "downloading"));
    links.back()->SetState(18, -1, "downloading", "timeout");
    for (int i = 0; i < 3; ++i) {
        links[static_cast<std::size_t>(i)]->m_iListID = listIds[i];
    }
    return links;
}

// The list a start-up would read from the folder now: links.dat with the journal over it.
std::string OnDisk(const std::string& dir) {
    CLinkArray list;
    const CLoadResult file = LoadLinks(JoinPath(dir, kLinksFileName), list, ELinkIds::kRowIndex);
    std::ifstream in(JoinPath(dir, kJournalFileName), std::ios::binary);
    const std::string journal((std::istreambuf_iterator<char>(in)), {});
    if (!journal.empty()) CJournal::Replay(journal, file.m_identity, list);
    std::string bytes;
    LinksToBytes(list, bytes);
    return bytes;
}

}  // namespace

TEST_F(WindowTest, LoadedLinksTakeRowsByTheirIndexAndAreWrittenBackUnchanged) {
    struct Case {
        const char* name;
        int listIds[3];
    };
    const Case cases[] = {
        {"rows as stored", {0, 1, 2}},
        // Stored rows that collide or lie beyond the list: rows still follow the array.
        {"stored rows disagree", {0, 0, 9}},
    };
    for (const Case& c : cases) {
        int ids[3] = {c.listIds[0], c.listIds[1], c.listIds[2]};
        Write("links.dat", LinksBytes(ThreeLinks(ids)));
        Run([&](CMainDialog& w) {
            ASSERT_EQ(w.m_links.size(), 3u) << c.name;
            ASSERT_EQ(w.m_listCtrl->model()->rowCount(), 3) << c.name;
            const char* rows[3][4] = {{"eins.zip", "0 B", "local", ""},
                                      {"zwei.iso", "512 B", "finished", "no error"},
                                      {"", "-1 B", "downloading", "timeout"}};
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(w.m_links[static_cast<std::size_t>(r)]->m_iListID, r) << c.name;
                for (int col = 0; col < 4; ++col) {
                    EXPECT_EQ(Cell(w, r, col), QLatin1String(rows[r][col])) << c.name << r << col;
                }
            }
            w.close();
        });
        int fixed[3] = {0, 1, 2};
        EXPECT_EQ(Read("links.dat"), LinksBytes(ThreeLinks(fixed))) << c.name;
    }
}

TEST_F(WindowTest, UpdateListEntryRewritesTheValueCellsAndSavesSoon) {
    int ids[3] = {0, 1, 2};
    const std::string loaded = LinksBytes(ThreeLinks(ids));
    Write("links.dat", loaded);
    Run([&](CMainDialog& w) {
        CLink* link = w.m_links[0].get();
        link->SetState(5, 4096, "finished", "no error");
        EXPECT_TRUE(w.UpdateListEntry(link));
        EXPECT_EQ(Cell(w, 0, 0), QStringLiteral("eins.zip"));
        EXPECT_EQ(Cell(w, 0, 1), QStringLiteral("4,1 kB"));
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("finished"));
        EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("no error"));
        // Saved while the window stays open: into the journal, links.dat as it was.
        const std::string expected = LinksBytes(w.m_links);
        EXPECT_TRUE(WaitFor([&] { return OnDisk(Dir()) == expected; }));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Read("links.dat"), loaded);

        // An appended link gets the next row and reaches the file too.
        w.m_links.push_back(std::make_unique<CLink>("http://d.example/vier", 0, 0, "local"));
        w.m_links.back()->m_iListID = 0;
        w.InsertListEntry(w.m_links.back().get());
        EXPECT_EQ(w.m_links.back()->m_iListID, 3);
        EXPECT_EQ(Cell(w, 3, 0), QStringLiteral("vier"));
        const std::string four = LinksBytes(w.m_links);
        EXPECT_TRUE(WaitFor([&] { return OnDisk(Dir()) == four; }));
        EXPECT_EQ(Read("links.dat"), loaded);
        w.close();
    });
    // The close writes links.dat whole, and the journal goes.
    EXPECT_EQ(OnDisk(Dir()), Read("links.dat"));
    EXPECT_FALSE(QFile::exists(PathOf("links.dat.journal")));
}

TEST_F(WindowTest, LongListIsSavedInSlicesAndAResetMidwayStartsTheSaveAnew) {
    // More links than one slice of the background save holds.
    CLinkArray many;
    for (int i = 0; i < 45000; ++i) {
        many.push_back(
            std::make_unique<CLink>("http://h.example/f" + std::to_string(i), 0, 0, "local"));
        many.back()->m_iListID = i;
    }
    Write("links.dat", LinksBytes(many));
    m_boxes.Answer(IDYES);
    Run([&](CMainDialog& w) {
        ASSERT_EQ(w.m_links.size(), 45000u);
        w.m_links[44999]->SetState(7, 1, "finished", "no error");
        w.UpdateListEntry(w.m_links[44999].get());
        const std::string changed = LinksBytes(w.m_links);
        EXPECT_TRUE(WaitFor([&] { return OnDisk(Dir()) == changed; }));

        // A full save whose first slice has run, then the list emptied under it: the next
        // slice drops it instead of reading the removed links.
        std::vector<std::string> pieces;
        EXPECT_EQ(w.SerializeLinksStep(pieces), CSaveScheduler::EStep::kMore);
        w.Item<QPushButton>(1024)->click();
        ASSERT_TRUE(w.m_links.empty());
        EXPECT_EQ(w.SerializeLinksStep(pieces), CSaveScheduler::EStep::kListReset);
        EXPECT_TRUE(pieces.empty());
        EXPECT_EQ(w.SerializeLinksStep(pieces), CSaveScheduler::EStep::kWhole);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0], std::string("\0\0", 2));
        EXPECT_TRUE(WaitFor([&] { return OnDisk(Dir()) == std::string("\0\0", 2); }));
        w.close();
    });
    EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2));
}

// What a crash left: links.dat of the last full save and the journal of the changes since.
// The start-up brings the list back silently and the close folds the journal in.
TEST_F(WindowTest, JournalLeftByACrashIsReplayedAtStart) {
    int ids[3] = {0, 1, 2};
    CLinkArray links = ThreeLinks(ids);
    const std::string file = LinksBytes(links);
    std::string journal;
    CJournal::AppendHeader(journal, CStoreIdentity::Of(file));
    links[0]->SetState(41, 0, "downloading", "no error");
    CJournal::AppendLinkChanged(journal, 0, *links[0]);
    links.push_back(std::make_unique<CLink>("http://d.example/vier.bin", 0, 0, "local"));
    links.back()->m_iListID = 3;
    CJournal::AppendLinkAdded(journal, 3, *links.back());
    Write("links.dat", file);
    Write("links.dat.journal", journal + "\x20\0\0");  // and a torn end
    Run([&](CMainDialog& w) {
        EXPECT_EQ(LinksBytes(w.m_links), LinksBytes(links));
        EXPECT_EQ(Cell(w, 3, 0), QStringLiteral("vier.bin"));
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("downloading"));
        w.close();
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(Read("links.dat"), LinksBytes(links));
    EXPECT_FALSE(QFile::exists(PathOf("links.dat.journal")));
}

TEST_F(WindowTest, DamagedOrForeignJournalIsReportedAndPutAside) {
    int ids[3] = {0, 1, 2};
    CLinkArray links = ThreeLinks(ids);
    const std::string file = LinksBytes(links);
    struct Case {
        const char* name;
        std::string journal;
        const char* says;
        int idOfFirst;
    };
    std::string damaged;
    CJournal::AppendHeader(damaged, CStoreIdentity::Of(file));
    links[0]->SetState(41, 0, "downloading", "no error");
    CJournal::AppendLinkChanged(damaged, 0, *links[0]);
    const std::size_t second = damaged.size();
    links[1]->SetState(42, 0, "downloading", "no error");
    CJournal::AppendLinkChanged(damaged, 1, *links[1]);
    CJournal::AppendLinkChanged(damaged, 2, *links[1]);
    damaged[second + 12] ^= 0x01;
    std::string foreign;
    CJournal::AppendHeader(foreign, CStoreIdentity::Of("eine andere Liste"));
    const Case cases[] = {
        {"damaged", damaged, "bernommen wurden 1 ", 41},
        {"foreign", foreign, "zu einer anderen Fassung", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("links.dat", file);
        Write("links.dat.journal", c.journal);
        m_boxes.Clear();
        Run([&](CMainDialog& w) {
            EXPECT_EQ(w.m_links[0]->m_iID, c.idOfFirst);
            EXPECT_EQ(w.m_links[1]->m_iID, 17);
            w.close();
        });
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        const std::string& text = m_boxes.Boxes()[0].m_strText;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;  // Windows-1252: ASCII parts
        EXPECT_NE(text.find("links.dat.journal"), std::string::npos) << text;
        const QStringList aside =
            QDir(m_dir.path()).entryList({QStringLiteral("links.dat.journal.damaged-*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_NE(text.find(aside[0].toStdString()), std::string::npos) << text;
        QFile kept(QDir(m_dir.path()).filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll().toStdString(), c.journal);
        EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        kept.remove();
        EXPECT_FALSE(QFile::exists(PathOf("links.dat.journal")));
    }
}

TEST_F(WindowTest, ResetListAsksFirstAndEmptiesTheListOnlyOnYes) {
    struct Case {
        int answer;
        std::size_t linksAfter;
    };
    for (const Case& c : {Case{IDNO, 3u}, Case{IDYES, 0u}}) {
        int ids[3] = {0, 1, 2};
        const std::string three = LinksBytes(ThreeLinks(ids));
        Write("links.dat", three);
        m_boxes.Clear();
        m_boxes.Answer(c.answer);
        Run([&](CMainDialog& w) {
            w.Item<QPushButton>(1024)->click();
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            const CMessageBoxRequest& box = m_boxes.Boxes()[0];
            EXPECT_EQ(box.m_strText, "Alle Links gehen verloren!\nWollen Sie wirklich fortfahren?");
            EXPECT_EQ(box.m_strTitle, "Info");
            EXPECT_EQ(box.m_uType, MB_YESNO);
            EXPECT_EQ(box.m_pOwner, &w);
            EXPECT_EQ(w.m_links.size(), c.linksAfter);
            EXPECT_EQ(w.m_listCtrl->model()->rowCount(), static_cast<int>(c.linksAfter));
            if (c.answer == IDYES) {
                // The next link takes row 0.
                w.m_links.push_back(std::make_unique<CLink>("http://x/y", 0, 0, "local"));
                w.InsertListEntry(w.m_links.back().get());
                EXPECT_EQ(w.m_links.back()->m_iListID, 0);
                w.ResetList();  // answered Yes by the empty script
            }
            w.close();
        });
        EXPECT_EQ(Read("links.dat"), c.answer == IDYES ? std::string("\0\0", 2) : three);
    }
}

TEST_F(WindowTest, StoresGoIntoTheStartFolderAfterTheCurrentDirectoryChanged) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    Run(
        [&](CMainDialog& w) {
            EXPECT_EQ(w.m_strStartDir, Dir());
            ASSERT_TRUE(QDir::setCurrent(other.path()));
            w.close();
        },
        /*useStartDir=*/false);
    QDir::setCurrent(before);
    EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2));
    EXPECT_EQ(Read("data.ini").size(), 49u);
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(WindowTest, DamagedLinksFileIsReportedOnceAndWhatWasReadIsKept) {
    int ids[3] = {0, 1, 2};
    const std::string three = LinksBytes(ThreeLinks(ids));
    Write("links.dat", three.substr(0, three.size() - 5));
    Run([&](CMainDialog& w) {
        EXPECT_EQ(w.m_links.size(), 2u);
        EXPECT_EQ(w.m_listCtrl->model()->rowCount(), 2);
        w.close();
    });
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CMessageBoxRequest& box = m_boxes.Boxes()[0];
    EXPECT_EQ(box.m_strTitle, "Error");
    EXPECT_EQ(box.m_uType, MB_OK | MB_ICONERROR);
    EXPECT_NE(box.m_strText.find("links.dat"), std::string::npos) << box.m_strText;
    EXPECT_NE(box.m_strText.find("2 von 3 Links"), std::string::npos) << box.m_strText;
    EXPECT_NE(box.m_strText.find("verschoben"), std::string::npos) << box.m_strText;
    // The damaged file is kept aside, untouched; the list was saved with what was read.
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("links.dat.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_NE(box.m_strText.find(aside[0].toStdString()), std::string::npos);
    QFile kept(QDir(m_dir.path()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), three.substr(0, three.size() - 5));
}

TEST_F(WindowTest, FailedSaveAtCloseSaysWhichFileAndWhyAndMayKeepTheWindowOpen) {
    QTemporaryDir parent;
    const QString start = QDir(parent.path()).filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkdir(start));
    CMainDialog w(m_boxes, m_files, m_passwords);
    w.SetStartDir(QFile::encodeName(start).toStdString());
    bool openAfterNo = false;
    QTimer::singleShot(0, &w, [&] {
        // The folder goes away under the running window.
        ASSERT_TRUE(QDir(start).removeRecursively());
        m_boxes.Answer(IDNO);
        w.close();
        openAfterNo = w.isVisible();
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        const CMessageBoxRequest& box = m_boxes.Boxes()[0];
        EXPECT_EQ(box.m_strTitle, "Error");
        EXPECT_EQ(box.m_uType, MB_YESNO | MB_ICONERROR);
        EXPECT_NE(box.m_strText.find("/start/data.ini"), std::string::npos) << box.m_strText;
        EXPECT_NE(box.m_strText.find("konnte nicht gespeichert werden"), std::string::npos);
        // The folder is back: the next close saves.
        ASSERT_TRUE(QDir().mkdir(start));
        w.close();
    });
    EXPECT_EQ(w.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(QFile::exists(QDir(start).filePath(QStringLiteral("links.dat"))));
}

// The start folder is gone for what would be a minute of tries (the wait between them made
// short) while links keep coming: one box, even while it is still open and the tries go on;
// the status line says that the save is retried, and, once the folder is back, that the list
// is saved again, with every link on disk.
TEST_F(WindowTest, AFailingSaveShowsOneBoxAndTheStatusLineSaysWhenItIsSavedAgain) {
    QTemporaryDir parent;
    const QString start = QDir(parent.path()).filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkdir(start));
    CMainDialog w(m_boxes, m_files, m_passwords);
    const std::string startDir = QFile::encodeName(start).toStdString();
    w.SetStartDir(startDir);
    int added = 0;
    auto addLinksFor = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            w.AddLink("http://x.example/" + std::to_string(added++) + ".iso");
            RunFor(10);
        }
    };
    QString retrying;
    // The box stays open while the tries go on.
    m_boxes.WhileOpen([&] {
        addLinksFor(30);
        retrying = StatusLine(w);
    });
    RunActing(
        w,
        [&](CMainDialog&) {
            w.Saver().SetIntervals(5, 20);
            w.Saver().SetRetryGap(40);
            ASSERT_TRUE(QDir(start).removeRecursively());
            addLinksFor(10);
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            addLinksFor(20);
            EXPECT_EQ(m_boxes.Boxes().size(), 1u);
            const CMessageBoxRequest& box = m_boxes.Boxes()[0];
            EXPECT_EQ(box.m_strTitle, "Error");
            EXPECT_NE(box.m_strText.find("konnte nicht gespeichert werden"), std::string::npos)
                << box.m_strText;
            EXPECT_NE(box.m_strText.find("erneut versucht"), std::string::npos) << box.m_strText;
            EXPECT_TRUE(retrying.contains(QStringLiteral("wird erneut versucht")))
                << retrying.toStdString();
            EXPECT_TRUE(
                StatusLine(w).startsWith(QStringLiteral("Nicht verbunden – Nicht gespeichert")))
                << StatusLine(w).toStdString();

            // The folder is back: the next try writes everything, without a further change.
            ASSERT_TRUE(QDir().mkdir(start));
            EXPECT_TRUE(WaitFor([&] {
                return StatusLine(w) ==
                       QStringLiteral("Nicht verbunden – Die Liste ist wieder gespeichert.");
            })) << StatusLine(w).toStdString();
            EXPECT_EQ(m_boxes.Boxes().size(), 1u);
            CLinkArray onDisk;
            std::string bytes = OnDisk(startDir);
            ASSERT_TRUE(LinksFromBytes(bytes, onDisk).Complete());
            EXPECT_EQ(onDisk.size(), static_cast<std::size_t>(added));
        },
        60000);
}

TEST_F(WindowTest, ClearPasswordInAnOldDataIniMovesToThePasswordStore) {
    // The record as an older program wrote it: an empty user name (one byte), then the
    // password as a length-prefixed string.
    ASSERT_EQ(DefaultSettingsBytes().substr(0, 2), std::string("\0\0", 2));
    Write("data.ini", OldSettingsBytes(CData(), "geheim"));
    Run([&](CMainDialog& w) {
        EXPECT_EQ(w.m_data.m_strPassword, "geheim");
        w.close();
    });
    // Under the record's server and user; the store is not asked, the file held it.
    const std::vector<CFakePasswordStore::Stored> stored = {{"@127.0.0.1:5560", "geheim"}};
    EXPECT_TRUE(m_passwords.m_stored == stored);
    EXPECT_TRUE(m_passwords.m_loads.empty());
    EXPECT_EQ(Read("data.ini"), DefaultSettingsBytes());
}

// A damaged old data.ini goes aside with its password in clear: once the keyring holds the
// password, the file kept aside loses it (the bytes around it stay); a keyring that refuses
// leaves it there, since the file is then the only place it is kept.
TEST_F(WindowTest, DamagedOldDataIniAsideLosesThePasswordOnceTheKeyringHasIt) {
    const std::string old = OldSettingsBytes(Settings("kavex.example", "anna"), "geheim");
    // Cut in the middle of the server name: fields 1 to 4 whole, the password among them.
    const std::string damaged = old.substr(0, 1 + 4 + 1 + 6 + 2 + 3);
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "the keyring refuses" : "the keyring takes it");
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files)) {
            QFile::remove(QDir(m_dir.path()).filePath(f));
        }
        m_boxes.Clear();
        m_passwords = CFakePasswordStore();
        m_passwords.m_bRefuse = refuse;
        Write("data.ini", damaged);
        Run([&](CMainDialog& w) {
            EXPECT_EQ(w.m_data.m_strPassword, "geheim");
            RunFor(50);
            w.close();
        });
        const QStringList aside =
            QDir(m_dir.path()).entryList({QStringLiteral("data.ini.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        const std::string kept = Read(aside[0].toLocal8Bit().constData());
        const std::string blank = damaged.substr(0, 5) + std::string(1, '\0') + damaged.substr(12);
        EXPECT_EQ(kept, refuse ? damaged : blank);
        ASSERT_FALSE(m_boxes.Boxes().empty());
        EXPECT_NE(m_boxes.Boxes()[0].m_strText.find("aus der beiseitegelegten Datei entfernt"),
                  std::string::npos)
            << m_boxes.Boxes()[0].m_strText;
        EXPECT_EQ(Read("data.ini").find("geheim"), std::string::npos);
    }
}

TEST_F(WindowTest, PasswordFromTheStoreFillsAnEmptyPassword) {
    m_passwords.m_kept["@127.0.0.1:5560"] = "aus dem Schluesselbund";
    Run([&](CMainDialog& w) {
        EXPECT_EQ(w.m_data.m_strPassword, "aus dem Schluesselbund");
        w.close();
    });
    // Nothing to hand back: the store already holds it.
    EXPECT_TRUE(m_passwords.m_stored.empty());
    EXPECT_EQ(Read("data.ini").size(), 49u);
}

TEST_F(WindowTest, SigtermEndsTheProgramAndSavesTheStores) {
    CClientApp app(m_boxes, m_files, m_passwords);
    app.SetStartDir(Dir());
    QTimer::singleShot(0, [&] {
        CMainDialog* w = app.MainWindow();
        ASSERT_NE(w, nullptr);
        w->m_links.push_back(std::make_unique<CLink>("http://x.example/a.bin", 0, 0, "local"));
        w->InsertListEntry(w->m_links.back().get());
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_FALSE(app.InitInstance());
    CLinkArray saved;
    const CLoadResult r = LoadLinks(QFile::encodeName(PathOf("links.dat")).toStdString(), saved);
    EXPECT_EQ(r.m_eState, CLoadResult::kOk);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->URL(), "http://x.example/a.bin");
    EXPECT_EQ(Read("data.ini").size(), 49u);
}

TEST_F(WindowTest, UnreadableStoreIsPutAsideSoTheNextSaveCannotReplaceIt) {
    // A links.dat that cannot be read as a file at all.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("links.dat")));
    Write("links.dat/inside", "keep me");
    Run([&](CMainDialog& w) {
        EXPECT_TRUE(w.m_links.empty());
        w.close();
    });
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const std::string& text = m_boxes.Boxes()[0].m_strText;
    EXPECT_NE(text.find("konnte nicht gelesen werden"), std::string::npos) << text;
    EXPECT_NE(text.find("Die Liste beginnt leer."), std::string::npos) << text;
    const QStringList aside =
        QDir(m_dir.path())
            .entryList({QStringLiteral("links.dat.damaged-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(m_dir.path()).filePath(aside[0] + QStringLiteral("/inside"))));
    EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2));
}
