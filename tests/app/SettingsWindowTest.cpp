// The settings commands of the main window on a scripted server: the server dialog's effect
// on the status line and the button, the job defaults of new links, the program paths, the
// password from "Pwd ändern", the password's way to the store and back (keys, a read still
// under way, a store that refuses), and the external programs through stand-ins.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ConnectedWindowFixture.h"
#include "model/PasswordStore.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/StandInPrograms.h"

namespace {

const QString kWaiting = QStringLiteral("Warte auf den Schlüsselbund …");
// Only a fragment of the message. BoxesWith searches for it, so the rest of the wording may change
// without touching the count.
const char kCannotStore[] = "kann nicht sicher gespeichert werden";
// This text is compared as a whole, so its spelling and its line break both count.
const char kQuestion[] =
    "Programm wurde nicht richtig spezizfiziert.\nSoll standard Programm gestartet werden?";

// Adds to the scripted server what the settings tests need: an account whose password is already
// in the fake store, and searches in the recorded boxes. In that store m_kept is what a read finds
// and m_stored is what the window has handed over to be written, so a test can tell the two
// directions apart.
class SettingsWindowTest : public ConnectedWindowTest {
protected:
    // Writes data.ini for that user, and the password the store keeps for them.
    CData WriteAccount(const std::string& server, const std::string& user, const std::string& kept,
                       bool proxy = false) {
        const CData data = Settings(server, user, proxy);
        WriteSettings(data);
        m_passwords.m_kept[CPasswordKey::Of(data).Account()] = kept;
        return data;
    }
    static bool Contains(const std::string& haystack, const std::string& needle) {
        return haystack.find(needle) != std::string::npos;
    }
    int BoxesWith(const char* text) const {
        int n = 0;
        // The bool counts as 0 or 1, so a box adds one however often the text occurs in it.
        for (const CMessageBoxRequest& b : m_boxes.Boxes()) n += Contains(b.m_strText, text);
        return n;
    }
};

}  // namespace

TEST_F(SettingsWindowTest, ServerSettingsSetTheStatusLineAndButtonInEachState) {
    RunScripted([&](CMainDialog& w) {
        struct Step {
            const char* name;
            std::function<void()> act;
            const char* status;
            const char* label;
            bool enabled;
        };
        // std::nullopt leaves the password field as the dialog shows it; an empty QString would
        // instead clear it.
        auto confirm = [&](bool proxy) {
            ConfirmServer(w, QStringLiteral("127.0.0.1"), QStringLiteral("anna"), std::nullopt,
                          proxy);
        };
        // The steps build on each other in one window: each starts from the state the one before
        // left behind, so they cannot be reordered or run alone.
        const Step steps[] = {
            {"idle", [&] { confirm(false); }, "Nicht verbunden", "Verbinden", true},
            {"proxy chosen", [&] { confirm(true); }, "Proxy", "Verbinden", false},
            {"proxy left", [&] { confirm(false); }, "Nicht verbunden", "Verbinden", true},
            // The label says "Trennen" during an attempt, but nothing is connected yet.
            {"during an attempt",
             [&] {
                 // The scripted socket stays unanswered after the press, which keeps the attempt
                 // open while the dialog is confirmed.
                 w.m_btnConnect->click();
                 confirm(false);
             },
             "Nicht verbunden", "Trennen", true},
            {"logged in",
             [&] {
                 // Answers the attempt that the step before left open. Receive can only follow
                 // once the socket counts as connected.
                 ASSERT_TRUE(m_sockets.Connected());
                 ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK")));
                 confirm(false);
             },
             "Verbunden", "Trennen", true},
            {"proxy chosen while logged in", [&] { confirm(true); }, "Proxy", "Trennen", false},
            {"cancelled",
             [&] {
                 // The proxy box is ticked at this point, so the click clears it. If Cancel let
                 // that through, the line would go back to "Verbunden" and the button would be
                 // enabled again.
                 WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
                     w.m_serverDialog.Item<QCheckBox>(1020)->click();
                     Click(w.m_serverDialog, IDCANCEL);
                 });
             },
             "Proxy", "Trennen", false},
        };
        for (const Step& s : steps) {
            // The ASSERTs inside act leave only its own lambda, so the checks below still run
            // after one fails. The trace names the step in every message.
            SCOPED_TRACE(s.name);
            s.act();
            EXPECT_EQ(StatusLine(w), QLatin1String(s.status));
            EXPECT_EQ(w.m_btnConnect->text(), QLatin1String(s.label));
            EXPECT_EQ(w.m_btnConnect->isEnabled(), s.enabled);
        }
        // Nothing was sent, closed or logged in again by the dialog.
        EXPECT_EQ(m_sockets.sockets.size(), 1u);
        EXPECT_TRUE(m_sockets.Last().Live());
        w.close();
    });
}

TEST_F(SettingsWindowTest, ConfirmedSettingsAreSavedSoonWithoutThePassword) {
    RunScripted([&](CMainDialog& w) {
        ConfirmServer(w, QStringLiteral("kavex.example"), QStringLiteral("anna"),
                      QStringLiteral("geheim"));
        WithDialog(w, w.m_downloadDialog, kCmdDownload, [&] {
            Type(w.m_downloadDialog, 1004, QStringLiteral("/srv/downloads"));
            Type(w.m_downloadDialog, 1005, QStringLiteral("9"));
            Click(w.m_downloadDialog, IDOK);
        });
        WithDialog(w, w.m_programsDialog, kCmdPrograms, [&] {
            Type(w.m_programsDialog, 1000, QStringLiteral("x-terminal-emulator -e lftp"));
            Click(w.m_programsDialog, IDOK);
        });
        CData expected;
        // The password is left empty because data.ini must not hold it. The proxy address with
        // 8080, and the 3 and 5 in the next call, are defaults the dialogs did not touch.
        expected.SetServer("kavex.example", 5560, "anna", "", false, "127.0.0.1", 8080);
        expected.SetDownloadOptions("/srv/downloads", 9, 3, 5);
        expected.SetPrograms("x-terminal-emulator -e lftp", "");
        // The wait comes before close(), so it is the save during the session that is proved here
        // and not the one at the end.
        EXPECT_TRUE(WaitFor([&] { return Read("data.ini") == SettingsBytes(expected); }));
        EXPECT_TRUE(w.isVisible());
        // Passwords are compared inside EXPECT_TRUE: unlike EXPECT_EQ it does not print the two
        // values when it fails, which keeps them out of the test log.
        EXPECT_TRUE(w.m_data.m_strPassword == "geheim");
        const std::vector<CFakePasswordStore::Stored> stored = {
            {"anna@kavex.example:5560", "geheim"}};
        // The whole list is compared, so the password must have been stored exactly once and under
        // the new server's key.
        EXPECT_TRUE(m_passwords.m_stored == stored);
        w.close();
    });
}

// The record writes back what it read: a proxy flag of 2 from an older data.ini survives the
// server dialog confirmed unchanged, and the closing save.
TEST_F(SettingsWindowTest, AProxyFlagOfTwoIsWrittenBackAfterAnUnchangedOk) {
    CData old = Settings("kavex.example", "anna", true);
    // Set directly in the field, because the proxy argument of the settings helper is only true or
    // false.
    old.m_bProxy = 2;
    WriteSettings(old);
    RunScripted([&](CMainDialog& w) {
        EXPECT_EQ(StatusLine(w), QStringLiteral("Proxy"));
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            EXPECT_TRUE(w.m_serverDialog.Item<QCheckBox>(1020)->isChecked());
            Click(w.m_serverDialog, IDOK);
        });
        // The check box knows only on and off. Copying its state back blindly would turn the 2
        // into a 1 and change the file.
        EXPECT_EQ(w.m_data.m_bProxy, 2);
        EXPECT_EQ(StatusLine(w), QStringLiteral("Proxy"));
        w.close();
    });
    EXPECT_EQ(Read("data.ini"), SettingsBytes(old));
}

TEST_F(SettingsWindowTest, NewDownloadOptionsGoToNewLinksOnly) {
    RunScripted([&](CMainDialog& w) {
        // Added before the dialog is used, so this link carries the defaults: no folder, priority
        // 5, 6 tries and 3 downloads.
        w.AddLink("http://a.example/alt.zip");
        WithDialog(w, w.m_downloadDialog, kCmdDownload, [&] {
            Type(w.m_downloadDialog, 1004, QStringLiteral("neu"));
            // Each field gets a different value so that a mix-up shows: 1007 is the priority (1),
            // 1005 the tries (100) and 1006 the downloads (9).
            Type(w.m_downloadDialog, 1007, QStringLiteral("1"));
            Type(w.m_downloadDialog, 1005, QStringLiteral("100"));
            Type(w.m_downloadDialog, 1006, QStringLiteral("9"));
            Click(w.m_downloadDialog, IDOK);
        });
        // A cancelled showing changes nothing.
        WithDialog(w, w.m_downloadDialog, kCmdDownload, [&] {
            Type(w.m_downloadDialog, 1004, QStringLiteral("verworfen"));
            Click(w.m_downloadDialog, IDCANCEL);
        });
        w.AddLink("http://a.example/neu.zip");
        // Links stay in the order they were added: index 0 is the one from before the change,
        // index 1 the one from after it.
        const CLink& before = *w.m_links[0];
        const CLink& after = *w.m_links[1];
        EXPECT_EQ(before.DownloadDir(), "");
        EXPECT_EQ(before.m_iPriority, 5);
        EXPECT_EQ(before.m_iTries, 6);
        EXPECT_EQ(before.m_iDownloads, 3);
        EXPECT_EQ(after.DownloadDir(), "neu");
        EXPECT_EQ(after.m_iPriority, 1);
        EXPECT_EQ(after.m_iTries, 100);
        EXPECT_EQ(after.m_iDownloads, 9);
        w.close();
    });
}

TEST_F(SettingsWindowTest, ProgramPathsStartFromTheStoredOnesAndChangeOnlyOnOk) {
    CData data;
    data.SetPrograms("/usr/bin/ftp", "/usr/bin/telnet");
    WriteSettings(data);
    RunScripted([&](CMainDialog& w) {
        CProgramPathsDialog& d = w.m_programsDialog;
        m_files.Pick(QStringLiteral("/opt/my tools/lftp"));
        WithDialog(w, d, kCmdPrograms, [&] {
            // Button 1002 fills the ftp path in field 1000, and 1003 does the same for the telnet
            // path in 1001. A pick reaches only the field; the record changes with OK.
            Click(d, 1002);
            EXPECT_EQ(d.Item<QLineEdit>(1000)->text(), QStringLiteral("/opt/my tools/lftp"));
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(w.m_data.GetFtpProgram(), "/usr/bin/ftp");
        m_files.Pick(QStringLiteral("/opt/my tools/telnet"));
        WithDialog(w, d, kCmdPrograms, [&] {
            // The stored paths, not the cancelled pick.
            EXPECT_EQ(d.Item<QLineEdit>(1000)->text(), QStringLiteral("/usr/bin/ftp"));
            EXPECT_EQ(d.Item<QLineEdit>(1001)->text(), QStringLiteral("/usr/bin/telnet"));
            Click(d, 1003);
            Click(d, IDOK);
        });
        // OK takes over both fields, so the ftp path, which was not touched this time, has to come
        // back as it was.
        EXPECT_EQ(w.m_data.GetFtpProgram(), "/usr/bin/ftp");
        EXPECT_EQ(w.m_data.GetTelnetProgram(), "/opt/my tools/telnet");
        w.close();
    });
}

TEST_F(SettingsWindowTest, ChangedPasswordIsTheNextLoginsAndShownMaskedInTheServerDialog) {
    const CData data = WriteAccount("127.0.0.1", "anna", "alt");
    RunScripted([&](CMainDialog& w) {
        // Cancelled, or confirmed with a mismatch answered No: nothing changes.
        WithDialog(w, w.m_passwordDialog, kCmdPassword, [&] {
            Type(w.m_passwordDialog, 1008, QStringLiteral("x"));
            Click(w.m_passwordDialog, IDCANCEL);
        });
        EXPECT_TRUE(w.m_data.m_strPassword == "alt");

        ChangePassword(w, QStringLiteral("Neu 2"));
        EXPECT_TRUE(w.m_data.m_strPassword == "Neu 2");
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            const QLineEdit* field = w.m_serverDialog.Item<QLineEdit>(1006);
            // The field holds the real password and only its display is masked, so text() can
            // still be compared.
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(field->text() == QStringLiteral("Neu 2"));
            Click(w.m_serverDialog, IDCANCEL);
        });
        w.m_btnConnect->click();
        ASSERT_TRUE(m_sockets.Connected());
        // The password goes into the login line as it is, including its blank.
        EXPECT_TRUE(NewlySent() == std::vector<std::string>{Msg("LOGIN anna Neu 2")});
        // The store is written some time after the dialog closes, so the test has to wait for it.
        EXPECT_TRUE(WaitFor([&] { return !m_passwords.m_stored.empty(); }));
        const std::vector<CFakePasswordStore::Stored> stored = {{"anna@127.0.0.1:5560", "Neu 2"}};
        // One entry only: neither the cancelled "x" nor the old password "alt" may have been
        // written.
        EXPECT_TRUE(m_passwords.m_stored == stored);
        w.close();
    });
    // The password change must leave no trace in data.ini, not even after the closing save.
    EXPECT_EQ(Read("data.ini"), SettingsBytes(data));
}

TEST_F(SettingsWindowTest, LoginWaitsForAPasswordReadStillUnderWay) {
    WriteAccount("127.0.0.1", "anna", "geheim");
    // Reads now stay unanswered until AnswerLoads, which stands for a keyring that is slow or
    // still locked. It has to be set before the window starts, since the window asks for the
    // password right at its start.
    m_passwords.m_bHoldLoads = true;
    RunScripted([&](CMainDialog& w) {
        ASSERT_EQ(m_passwords.m_loads, std::vector<std::string>{"anna@127.0.0.1:5560"});
        w.m_btnConnect->click();
        EXPECT_EQ(StatusLine(w), kWaiting);
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        EXPECT_TRUE(m_sockets.sockets.empty()) << "no login without the password";
        // The window goes on working meanwhile; Connect again adds no second attempt.
        w.AddLink("http://a.example/x.zip");
        EXPECT_EQ(w.m_links.size(), 1u);
        w.MenuAction(40018)->trigger();

        // The press cancels the wait like any attempt; the late answer starts nothing.
        w.m_btnConnect->click();
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        // The first press gave up the wait and this one begins a new one, still on the same read.
        // Again no socket may open before the answer.
        w.m_btnConnect->click();
        EXPECT_TRUE(m_sockets.sockets.empty());

        // One answer now meets everything that happened: the cancelled wait, the menu entry and
        // the second press. Exactly one socket shows that only the last wait was still alive.
        m_passwords.AnswerLoads();
        // The waiting text has to go as soon as the read is answered, although the socket is not
        // connected yet and nobody is logged in.
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        ASSERT_EQ(m_sockets.sockets.size(), 1u);
        ASSERT_TRUE(m_sockets.Connected());
        EXPECT_TRUE(NewlySent() == std::vector<std::string>{Msg("LOGIN anna geheim")});
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK")));
        // Logged in, the link added meanwhile goes out.
        EXPECT_EQ(StatusLine(w), QStringLiteral("Sende Links: 0 von 1"));
        w.close();
    });
    // Read, not written back.
    EXPECT_TRUE(m_passwords.m_stored.empty());
}

TEST_F(SettingsWindowTest, ProxyRequestWaitsForTheReadAndCarriesThePassword) {
    WriteAccount("127.0.0.1", "anna", "geheim", true);
    m_passwords.m_bHoldLoads = true;
    RunScripted([&](CMainDialog& w) {
        w.MenuAction(40012)->trigger();  // Users
        EXPECT_EQ(StatusLine(w), kWaiting);
        EXPECT_TRUE(m_sockets.sockets.empty());
        // One request at a time, as ever: this one is refused.
        w.MenuAction(40014)->trigger();  // Var

        m_passwords.AnswerLoads();
        // The request is on its way: the line says what it waits for.
        EXPECT_EQ(StatusLine(w), QStringLiteral("Warte auf Antwort des Proxys: USERS"));
        ASSERT_EQ(m_sockets.sockets.size(), 1u);
        // The connection goes to the proxy's port 3128 and not to the server's own 5560.
        EXPECT_EQ(m_sockets.Last().connects[0].port, 3128);
        ASSERT_TRUE(m_sockets.Connected());
        const std::vector<std::string> sent = NewlySent();
        // Has to be an ASSERT, because sent[0] is read next and would be out of range for an empty
        // list.
        ASSERT_EQ(sent.size(), 1u);
        // The line ends on both sides make this match a complete header line; a longer password
        // that merely begins with "geheim" would not pass.
        EXPECT_TRUE(Contains(sent[0], "\r\nKavex PASS: geheim\r\n"));
        EXPECT_TRUE(Contains(sent[0], "\r\nKavex CMD: USERS\r\n"));
        w.close();
    });
}

TEST_F(SettingsWindowTest, ThePasswordFollowsTheServerAndUserItBelongsTo) {
    WriteAccount("alpha.example", "anna", "alpha-pw");
    // A second account at the same server, which the window must not read before that user is
    // chosen.
    m_passwords.m_kept["bert@alpha.example:5560"] = "bert-pw";
    RunScripted([&](CMainDialog& w) {
        ASSERT_TRUE(w.m_data.m_strPassword == "alpha-pw");
        // Another server, the field left as shown: the password moves to the new key.
        ConfirmServer(w, QStringLiteral("beta.example"), QStringLiteral("anna"));
        EXPECT_TRUE(w.m_data.m_strPassword == "alpha-pw");
        EXPECT_TRUE(WaitFor([&] { return !m_passwords.m_stored.empty(); }));
        const std::vector<CFakePasswordStore::Stored> moved = {
            {"anna@beta.example:5560", "alpha-pw"}};
        // The password is written once under the new key, although the user never typed it again.
        EXPECT_TRUE(m_passwords.m_stored == moved);

        // Emptied and a new user: the empty field is the user's choice, kept for that key.
        ConfirmServer(w, QStringLiteral("beta.example"), QStringLiteral("carl"), QString());
        EXPECT_TRUE(w.m_data.m_strPassword.empty());
        // Another user, the field left empty: what another start folder saved for that user
        // is looked up.
        ConfirmServer(w, QStringLiteral("alpha.example"), QStringLiteral("bert"));
        // The last read asked for must name the new user together with the new server. The store
        // is not held in this test, so the answer is there as soon as the dialog has closed.
        EXPECT_EQ(m_passwords.m_loads.back(), "bert@alpha.example:5560");
        EXPECT_TRUE(w.m_data.m_strPassword == "bert-pw");
        w.close();
    });
}

TEST_F(SettingsWindowTest, TheUsersEntryWinsOverALateRead) {
    WriteAccount("127.0.0.1", "anna", "aus dem Schluesselbund");
    m_passwords.m_bHoldLoads = true;
    RunScripted([&](CMainDialog& w) {
        // Opened and confirmed untouched while the read is still out: it still waits.
        ConfirmServer(w, QStringLiteral("127.0.0.1"), QStringLiteral("anna"));
        w.m_btnConnect->click();
        EXPECT_EQ(StatusLine(w), kWaiting);
        // Typed by the user: the login goes out with it at once.
        ChangePassword(w, QStringLiteral("getippt"));
        ASSERT_EQ(m_sockets.sockets.size(), 1u);
        ASSERT_TRUE(m_sockets.Connected());
        EXPECT_TRUE(NewlySent() == std::vector<std::string>{Msg("LOGIN anna getippt")});
        // The answer with the old password arrives only now, after the login. It has to be
        // dropped, or the record would no longer match what the user typed.
        m_passwords.AnswerLoads();
        EXPECT_TRUE(w.m_data.m_strPassword == "getippt");
        w.close();
    });
}

TEST_F(SettingsWindowTest, WithoutAKeyringThePasswordIsForTheSessionAndTheUserIsToldOnce) {
    // The store now turns every write down, but it still records the attempt in m_stored.
    m_passwords.m_bRefuse = true;
    RunScripted([&](CMainDialog& w) {
        ConfirmServer(w, QStringLiteral("127.0.0.1"), QStringLiteral("anna"),
                      QStringLiteral("geheim"));
        EXPECT_TRUE(WaitFor([&] { return BoxesWith(kCannotStore) == 1; }));
        const CMessageBoxRequest& box = m_boxes.Boxes().back();
        EXPECT_EQ(box.m_strTitle, "Error");
        EXPECT_EQ(box.m_uType, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(Contains(box.m_strText, "GNOME Keyring oder KWallet")) << box.m_strText;
        // The message may explain the failure but must not show the password itself.
        EXPECT_FALSE(Contains(box.m_strText, "geheim"));
        // Another password: no second box.
        ChangePassword(w, QStringLiteral("zweites"));
        // Two recorded attempts prove that the second password was offered to the store as well;
        // only its failure is kept quiet.
        EXPECT_TRUE(WaitFor([&] { return m_passwords.m_stored.size() == 2; }));
        // Something that must not happen cannot be waited for, so a second box is given 200 ms to
        // appear.
        RunFor(200);
        EXPECT_EQ(BoxesWith(kCannotStore), 1);
        // Used for the session all the same.
        w.m_btnConnect->click();
        ASSERT_TRUE(m_sockets.Connected());
        EXPECT_TRUE(NewlySent() == std::vector<std::string>{Msg("LOGIN anna zweites")});
        w.close();
    });
    // The refused password must not end up in data.ini instead: the file equals a record without
    // one.
    EXPECT_EQ(Read("data.ini"), SettingsBytes(Settings("127.0.0.1", "anna")));
}

TEST_F(SettingsWindowTest, OldPasswordInDataIniLeavesTheFileEvenWhenNoKeyringTakesIt) {
    // data.ini as an older program wrote it: user "anna", then the password in clear.
    const CData old = Settings("127.0.0.1", "anna");
    // Pins down the start of the file: a byte 4, the four letters and a NUL make six bytes. The
    // literal is split because a hex escape takes every hex digit that follows, so the "a" of
    // "anna" would become part of the number.
    ASSERT_EQ(SettingsBytes(old).substr(0, 6), std::string("\x04"
                                                           "anna\0",
                                                           6));
    Write("data.ini", OldSettingsBytes(old, "geheim"));
    m_passwords.m_bRefuse = true;
    RunScripted([&](CMainDialog& w) {
        EXPECT_TRUE(w.m_data.m_strPassword == "geheim");
        EXPECT_TRUE(WaitFor([&] { return BoxesWith(kCannotStore) == 1; }));
        // The file is rewritten without the password although the store refused it. From then on
        // the password lives only in this session.
        EXPECT_TRUE(WaitFor([&] { return Read("data.ini") == SettingsBytes(old); }));
        // The password came out of the file, so there was nothing to look up in the store.
        EXPECT_TRUE(m_passwords.m_loads.empty());
        w.close();
    });
    EXPECT_EQ(Read("data.ini"), SettingsBytes(old));
}

TEST_F(SettingsWindowTest, FtpAndTelnetStartTheStoredProgramOrOfferTheStandardOne) {
    // Has to outlive the window, which finds the programs through it.
    CStandInPrograms bin;
    const QString terminal = bin.AddRecorder(QStringLiteral("x-terminal-emulator"));
    bin.AddRecorder(QStringLiteral("ftp"));
    bin.AddRecorder(QStringLiteral("telnet"));
    // The folder and the program both have a blank in their names, which would break a path that
    // is split at blanks.
    const QString own = bin.AddRecorder(QStringLiteral("my programs/ftp client"));
    RunScripted([&](CMainDialog& w) {
        struct Case {
            const char* name;
            int command;
            int answer;
            const char* program;  // what the terminal runs; nullptr: no terminal started
        };
        const Case cases[] = {
            {"Ftp, No", kCmdFtp, IDNO, nullptr},
            {"Ftp, Yes", kCmdFtp, IDYES, "ftp"},
            {"Telnet, Yes", kCmdTelnet, IDYES, "telnet"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_boxes.Clear();
            // The recorder leaves its arguments in this file. Left over from the round before, it
            // would make WaitForArgs return at once with the wrong program, or make "No" look like
            // a start.
            QFile::remove(terminal + QStringLiteral(".args"));
            // The answer is queued before the trigger, since the question is asked and answered
            // while trigger() runs.
            m_boxes.Answer(c.answer);
            w.MenuAction(c.command)->trigger();
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].m_strText, kQuestion);
            EXPECT_EQ(m_boxes.Boxes()[0].m_strTitle, "Error");
            EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_YESNO | MB_ICONQUESTION);
            EXPECT_EQ(m_boxes.Boxes()[0].m_pOwner, &w);
            if (c.program == nullptr) {
                // There is no event to wait for when nothing is started, so a wrong start gets 200
                // ms to show up.
                RunFor(200);
                EXPECT_FALSE(CStandInPrograms::WasStarted(terminal));
            } else {
                const auto args = CStandInPrograms::WaitForArgs(terminal);
                ASSERT_TRUE(args.has_value());
                // By its path: the terminal does no search of its own.
                EXPECT_EQ(*args, (QStringList{QStringLiteral("-e"),
                                              QDir(bin.Bin()).filePath(QLatin1String(c.program))}));
            }
        }

        // A stored path with a blank, picked with "..", starts without a question.
        m_boxes.Clear();
        // The path is stored through the dialog, as a user would do it, so the blank has to
        // survive the field and the record as well as the start.
        m_files.Pick(own);
        WithDialog(w, w.m_programsDialog, kCmdPrograms, [&] {
            Click(w.m_programsDialog, 1002);
            Click(w.m_programsDialog, IDOK);
        });
        w.MenuAction(kCmdFtp)->trigger();
        EXPECT_TRUE(CStandInPrograms::WaitForArgs(own).has_value());
        EXPECT_TRUE(m_boxes.Boxes().empty());
        w.close();
    });
}

TEST_F(SettingsWindowTest, AStandardProgramThatCannotStartIsReported) {
    struct Case {
        const char* name;
        bool program;
        bool terminal;
        const char* says;
    };
    const Case cases[] = {
        {"ftp not installed", false, true, "ist nicht installiert"},
        {"no terminal", true, false, "kein Terminal gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a program added for one case is not found in the next.
        CStandInPrograms bin;
        if (c.program) bin.AddRecorder(QStringLiteral("ftp"));
        if (c.terminal) bin.AddRecorder(QStringLiteral("xterm"));
        m_boxes.Clear();
        m_boxes.Answer(IDYES);
        RunScripted([&](CMainDialog& w) {
            w.MenuAction(kCmdFtp)->trigger();
            // The first box is the question, answered with Yes, and the second is the report about
            // the failed start.
            ASSERT_EQ(m_boxes.Boxes().size(), 2u);
            const CMessageBoxRequest& box = m_boxes.Boxes()[1];
            EXPECT_TRUE(Contains(box.m_strText, c.says)) << box.m_strText;
            // The box text is in Windows-1252, where 0x84 and 0x93 are the German quotation marks.
            // The literal is split because the "f" of "ftp" is a hex digit and would be read into
            // the escape.
            EXPECT_TRUE(Contains(box.m_strText,
                                 "\x84"
                                 "ftp\x93"))
                << box.m_strText;
            EXPECT_EQ(box.m_strTitle, "Error");
            EXPECT_EQ(box.m_uType, MB_OK | MB_ICONERROR);
            w.close();
        });
    }
}
