// "LGet" and "Store" from the "Befehle" menu on a scripted connection: the dialogs, the exact
// command texts, their last values, and the STORE that is not sent.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "ConnectedWindowFixture.h"
#include "ModalActions.h"
#include "dialogs/LgetDialog.h"
#include "dialogs/StoreDialog.h"

namespace {

// Drives the LGET and STORE dialogs of a running main window and compares the command text that
// reaches the scripted socket with the expected one. Each opening follows one pattern: WhenModal
// is given the steps to carry out in the dialog, then the menu action is triggered, which runs
// them. The tests read results through NewlySent and NewBoxes, which hand out only what has come
// since their last call, so leftovers must be drained before a step whose output is compared.
// Field values live on in the window between openings, so later steps in a test depend on earlier
// ones.
class JobDialogsTest : public ConnectedWindowTest {
protected:
    // Opens the LGET dialog, fills the fields given (id, text) and presses OK.
    void Lget(CMainDialog& w, std::vector<std::pair<int, QString>> fields) {
        // This has to come before the trigger: the action opens a modal dialog, and the steps must
        // already be waiting for it. The fields are captured by value, so the steps own what they
        // type. Only the fields listed are typed into; the others keep what the dialog shows.
        WhenModal<CLgetDialog>([fields](CLgetDialog& d) {
            for (const auto& [id, text] : fields) Type(d, id, text);
            d.Item<QPushButton>(IDOK)->click();
        });
        w.MenuAction(40021)->trigger();
    }
    void Store(CMainDialog& w, const QString& fileName, const QString& codeInfo) {
        // Both fields are always typed, so unlike Lget this leaves nothing over from an earlier
        // opening; an empty string clears a field.
        WhenModal<CStoreDialog>([=](CStoreDialog& d) {
            Type(d, CStoreDialog::kIdFileName, fileName);
            Type(d, CStoreDialog::kIdCodeInfo, codeInfo);
            d.Item<QPushButton>(IDOK)->click();
        });
        w.MenuAction(40026)->trigger();
    }
};

}  // namespace

// Checks how the fields become one command line, in the order URL, file types, depth, tries,
// priority, directory, with the URL and the directory in quotes.
TEST_F(JobDialogsTest, LgetSendsTheCommandAsTheFieldsGiveIt) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        // Logging in sends messages and shows a box of its own; both are drained here so that the
        // comparisons below see only what the dialog causes.
        NewlySent();
        NewBoxes();
        struct Case {
            const char* name;
            std::vector<std::pair<int, QString>> fields;
            std::string sent;
        };
        // The order matters, as each case starts from the values the one before left. The second
        // types only a depth of -1 and still sends the first one's URL; the last types only a URL
        // and sends zip 2 6 5 from the third. Empty file types leave two blanks in a row, and
        // number fields never filled go out as 0. In the last case each quote becomes %22, so the
        // 9 9 9 stays inside the URL field.
        const Case cases[] = {
            {"first use, only a URL",
             {{CLgetDialog::kIdURL, "http://h/dir/"}},
             "LGET \"http://h/dir/\"  0 0 0 \"\""},
            {"the last values stay; a depth of -1",
             {{CLgetDialog::kIdDepth, "-1"}},
             "LGET \"http://h/dir/\"  -1 0 0 \"\""},
            {"every field",
             {{CLgetDialog::kIdURL, "ftp://h/pub"},
              {CLgetDialog::kIdFileTypes, "zip"},
              {CLgetDialog::kIdDepth, "2"},
              {CLgetDialog::kIdTries, "6"},
              {CLgetDialog::kIdPriority, "5"},
              {CLgetDialog::kIdDirectory, "/srv/dl"}},
             "LGET \"ftp://h/pub\" zip 2 6 5 \"/srv/dl\""},
            {"a quote in the URL cannot end its field",
             {{CLgetDialog::kIdURL, "http://h/a\" 9 9 9 \"x"}},
             "LGET \"http://h/a%22 9 9 9 %22x\" zip 2 6 5 \"/srv/dl\""},
        };
        for (const Case& c : cases) {
            Lget(w, c.fields);
            EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg(c.sent)}) << c.name;
            // The dialog keeps the bare command, so this compares with the text before Msg is
            // applied to it.
            EXPECT_EQ(w.m_lgetDialog.m_strCommand, c.sent) << c.name;
            // Answers the command so that the connection is idle before the next case sends its
            // own.
            ASSERT_TRUE(m_sockets.Receive(Msg("LGET OK")));
        }
        EXPECT_TRUE(NewBoxes().size() <= cases->fields.size() + 4);
        w.close();
    });
}

TEST_F(JobDialogsTest, LgetWithoutAUrlAsksForOneAndKeepsTheOtherValues) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        // The steps run while the dialog is open, so one opening can try OK several times. A
        // refused OK must leave the dialog visible, with one box for each attempt.
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            Type(d, CLgetDialog::kIdDepth, "3");
            d.Item<QPushButton>(IDOK)->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(NewBoxes(), std::vector<std::string>{IMessageBoxService::ApplicationName() +
                                                           ": Bitte Url eingeben!"});
            // The URL is still empty here, so only the number of boxes is checked and not which of
            // the two faults the box names.
            Type(d, CLgetDialog::kIdDepth, "drei");
            d.Item<QPushButton>(IDOK)->click();
            EXPECT_TRUE(d.isVisible()) << "not a whole number";
            EXPECT_EQ(NewBoxes().size(), 1u);
            // Cancelling keeps the text as typed, so "drei" has to be replaced for the next
            // opening to show 3.
            Type(d, CLgetDialog::kIdDepth, "3");
            d.Item<QPushButton>(IDCANCEL)->click();
        });
        w.MenuAction(40021)->trigger();
        EXPECT_TRUE(NewlySent().empty());
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            EXPECT_EQ(d.Item<QLineEdit>(CLgetDialog::kIdDepth)->text(), QStringLiteral("3"));
            d.Item<QPushButton>(IDCANCEL)->click();
        });
        w.MenuAction(40021)->trigger();
        EXPECT_TRUE(NewlySent().empty());
        w.close();
    });
}

// Abbrechen and the close box keep every field as typed for the next opening, a number
// field that is no number included; nothing is sent and OK later sends what the fields hold.
TEST_F(JobDialogsTest, AbbrechenKeepsWhatWasTypedForTheNextOpening) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        // The depth is deliberately no number: it must come back as the text "drei", which shows
        // that cancelling neither checks nor converts the fields.
        const std::vector<std::pair<int, QString>> typed = {
            {CLgetDialog::kIdURL, "ftp://h/pub"}, {CLgetDialog::kIdFileTypes, "zip"},
            {CLgetDialog::kIdDepth, "drei"},      {CLgetDialog::kIdTries, "6"},
            {CLgetDialog::kIdPriority, "5"},      {CLgetDialog::kIdDirectory, "/srv/dl"}};
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            for (const auto& [id, text] : typed) Type(d, id, text);
            d.Item<QPushButton>(IDCANCEL)->click();
        });
        w.MenuAction(40021)->trigger();
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            for (const auto& [id, text] : typed) {
                EXPECT_EQ(d.Item<QLineEdit>(id)->text(), text) << id;
            }
            // One field is changed before closing, so that finding "rar" next time proves the
            // close box kept it, and not the earlier Abbrechen.
            Type(d, CLgetDialog::kIdFileTypes, "rar");
            d.close();  // the close box
        });
        w.MenuAction(40021)->trigger();
        EXPECT_TRUE(NewlySent().empty());
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            EXPECT_EQ(d.Item<QLineEdit>(CLgetDialog::kIdFileTypes)->text(), QStringLiteral("rar"));
            // OK does check the numbers, so "drei" must give way to a valid depth before the
            // command can go out. The other fields are sent as they were kept.
            Type(d, CLgetDialog::kIdDepth, "2");
            d.Item<QPushButton>(IDOK)->click();
        });
        w.MenuAction(40021)->trigger();
        EXPECT_EQ(NewlySent(),
                  std::vector<std::string>{Msg("LGET \"ftp://h/pub\" rar 2 6 5 \"/srv/dl\"")});
        // The LGET is answered before the STORE below needs the connection.
        ASSERT_TRUE(m_sockets.Receive(Msg("LGET OK")));

        WhenModal<CStoreDialog>([&](CStoreDialog& d) {
            Type(d, CStoreDialog::kIdFileName, "a.zip");
            Type(d, CStoreDialog::kIdCodeInfo, "code info");
            d.Item<QPushButton>(IDCANCEL)->click();
        });
        w.MenuAction(40026)->trigger();
        EXPECT_TRUE(NewlySent().empty());
        WhenModal<CStoreDialog>([&](CStoreDialog& d) {
            EXPECT_EQ(d.Item<QLineEdit>(CStoreDialog::kIdFileName)->text(),
                      QStringLiteral("a.zip"));
            EXPECT_EQ(d.Item<QLineEdit>(CStoreDialog::kIdCodeInfo)->text(),
                      QStringLiteral("code info"));
            d.Item<QPushButton>(IDOK)->click();
        });
        w.MenuAction(40026)->trigger();
        // The two blanks after STORE enclose an empty download directory, as this test sets none.
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STORE  a.zip code info")});
        w.close();
    });
}

// File types that would shift the fields after them or end the command: a box names the
// field, the dialog stays with the focus there, and nothing is sent until they are mended.
TEST_F(JobDialogsTest, LgetRefusesFileTypesThatWouldShiftTheCommand) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        struct Case {
            QString fileTypes;
            const char* says;
        };
        // The first entry holds blanks and quotes, and the blank is the one named. A blank at the
        // end counts as well. The entry with the null character passes its length of 5, since the
        // text would otherwise end after "zip".
        const Case cases[] = {
            {"zip 9 9 9 \"/etc\"", "enth\xE4lt ein Leerzeichen"},
            {"zip ", "enth\xE4lt ein Leerzeichen"},
            {"\"zip", "enth\xE4lt ein Anf\xFChrungszeichen"},
            {"zip\nBYE", "enth\xE4lt einen Zeilenumbruch oder ein Nullzeichen"},
            {"zip\r", "enth\xE4lt einen Zeilenumbruch oder ein Nullzeichen"},
            {QString::fromUtf8("zip\0x", 5), "enth\xE4lt einen Zeilenumbruch oder ein Nullzeichen"},
        };
        // All cases run in a single opening, because a refused OK leaves the dialog open. The
        // checks inside are EXPECT and not ASSERT: an ASSERT would return from these steps and
        // skip the valid OK at the end.
        WhenModal<CLgetDialog>([&](CLgetDialog& d) {
            Type(d, CLgetDialog::kIdURL, "http://h/dir/");
            for (const Case& c : cases) {
                SCOPED_TRACE(c.says);
                Type(d, CLgetDialog::kIdFileTypes, c.fileTypes);
                d.Item<QPushButton>(IDOK)->click();
                EXPECT_TRUE(d.isVisible());
                const std::vector<std::string> boxes = NewBoxes();
                EXPECT_EQ(boxes.size(), 1u);
                // The size check above does not stop the run, so this guards the access to the
                // first box.
                if (!boxes.empty()) {
                    // Searching backwards from position 0 finds a match only at the start, so this
                    // is a test for a prefix. The literal is split after \x84 because the "Da"
                    // that follows would be read as further hex digits.
                    EXPECT_EQ(boxes[0].rfind(std::string("Error: Das Feld \x84"
                                                         "Dateitypen:\x93 ") +
                                                 c.says,
                                             0),
                              0u)
                        << boxes[0];
                }
                EXPECT_EQ(m_boxes.Boxes().back().m_uType, MB_OK | MB_ICONERROR);
                // Asks the dialog for its own focus child, which does not depend on the dialog
                // being the active window.
                EXPECT_EQ(d.focusWidget(), d.GetDlgItem(CLgetDialog::kIdFileTypes));
            }
            // A comma is accepted between file types. The mended text goes out at once, with the
            // depth, tries and priority still at 0.
            Type(d, CLgetDialog::kIdFileTypes, "zip,rar");
            d.Item<QPushButton>(IDOK)->click();
        });
        w.MenuAction(40021)->trigger();
        EXPECT_EQ(NewlySent(),
                  std::vector<std::string>{Msg("LGET \"http://h/dir/\" zip,rar 0 0 0 \"\"")});
        w.close();
    });
}

TEST_F(JobDialogsTest, StoreSendsTheDownloadDirectoryAndTheTwoFields) {
    // Written before the window runs; further down the directory is changed in the running window
    // through m_data instead.
    WriteDownloadDir("/srv/dl");
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        // Code info is the last field of the command, so its blanks shift nothing and are sent as
        // typed.
        Store(w, "a.zip", "code with blanks");
        EXPECT_EQ(NewlySent(),
                  std::vector<std::string>{Msg("STORE /srv/dl a.zip code with blanks")});
        ASSERT_TRUE(m_sockets.Receive(Msg("STORE OK")));
        NewBoxes();
        w.m_data.SetDownloadDir("");
        // Empty fields are not refused: with the directory empty too, only STORE and the three
        // separating blanks remain.
        Store(w, "", "");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STORE   ")});
        w.close();
    });
}

TEST_F(JobDialogsTest, AStoreWhoseFieldsWouldShiftIsNotSentAndTheFieldIsNamed) {
    WriteDownloadDir("/srv/my downloads");
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        // The file name is fine here, so the refusal can only come from the blank in the download
        // directory.
        Store(w, "a.zip", "x");
        // A directory without blanks leaves the blank in "a b.zip" as the only reason for the
        // second refusal.
        w.m_data.SetDownloadDir("/srv/dl");
        Store(w, "a b.zip", "x");
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rfind("Error: STORE wurde nicht gesendet: Das Downloadverzeichnis", 0),
                  0u)
            << boxes[0];
        EXPECT_NE(boxes[0].find("Leerzeichen"), std::string::npos);
        // Split after \x84, as the F of "Filename" is a hex digit and would join the escape.
        EXPECT_NE(boxes[1].find("\x84"
                                "Filename:\x93 enth\xE4lt ein Leerzeichen"),
                  std::string::npos)
            << boxes[1];
        EXPECT_TRUE(NewlySent().empty());
        EXPECT_EQ(m_boxes.Boxes().back().m_uType, MB_OK | MB_ICONERROR);
        w.close();
    });
}

TEST_F(JobDialogsTest, WhileNotConnectedNothingIsSentAndNothingShown) {
    // There is no LogIn here, so an empty socket list shows that neither command opened a
    // connection by itself. The boxes can be checked as a whole, since no login has added one.
    RunScripted([&](CMainDialog& w) {
        Lget(w, {{CLgetDialog::kIdURL, "http://h/"}});
        Store(w, "a.zip", "x");
        EXPECT_TRUE(m_sockets.sockets.empty());
        EXPECT_TRUE(m_boxes.Boxes().empty());
        w.close();
    });
}
