// The settings dialogs on their own: "Server - Einstellungen", "Download - Optionen",
// "Passwort Ändern" and "Programmpfade", their first fields, their checks and prompts, and
// what a cancelled showing leaves behind. Boxes and file dialogs are answered by recorders.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dialogs/DownloadOptionsDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgramPathsDialog.h"
#include "dialogs/ServerSettingsDialog.h"
#include "dialogs/SettingsHost.h"
#include "model/Data.h"
#include "platform/DataExchange.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "tests/support/DialogActions.h"

namespace {

// Gives the dialogs a host without a main window. Tests fill `data` and `tls` before a showing;
// the dialogs read them through ISettingsHost, and the tests look at `data` again afterwards to
// see that nothing was written.
class CFakeSettingsHost : public ISettingsHost {
public:
    // Hands out the member itself, not a copy, so a dialog that wrote to the record would be
    // caught by the checks made on `data` after the showing.
    CData& Data() override { return data; }
    // Compares server and port as one string: with `tls` set to "kavex.example:5561", the pair
    // "kavex.example" and 5561 gives true, and port 5560 gives false. An empty `tls` matches
    // nothing, as the built string has at least its colon.
    bool UseTls(const std::string& server, int port) override {
        return tls == server + ":" + std::to_string(port);
    }
    CData data;
    std::string tls;  // the one "server:port" with TLS
};

// Expected when the text of a number field is no whole number at all; a number that is merely out
// of bounds gets the text from RangePrompt instead.
const char kIntPrompt[] = "Bitte geben Sie eine ganze Zahl ein.";

// Builds the prompt with both bounds inclusive: RangePrompt(1, 10) ends in "zwischen 1 und 10
// ein.", and the download dialog accepts 10 but refuses 11.
std::string RangePrompt(int min, int max) {
    return "Bitte geben Sie eine ganze Zahl zwischen " + std::to_string(min) + " und " +
           std::to_string(max) + " ein.";
}

// GoogleTest makes a new fixture for each test, so recorders and host start fresh there. Within
// one test the recorded boxes pile up across showings, which is why loops either call Clear() or
// remember the count before a click.
class SettingsDialogsTest : public ::testing::Test {
protected:
    // Runs the dialog modally with `act` acting on it; a dialog still open after `act` (a
    // failed ASSERT returned early) is ended with -2, so no case can hang.
    static int RunModal(CDialog& dlg, const std::function<void()>& act) {
        // The action has to be arranged before DoModal, which returns only when the dialog has
        // ended. What comes back is the code the dialog ended with: IDOK, IDCANCEL or the -2 of a
        // case that broke off.
        ActOnDialog(dlg, act);
        return dlg.DoModal();
    }
    // Control IDs count per dialog, not across them: 1007 is the proxy's name in the server dialog
    // but the priority in the download dialog.
    static QLineEdit* Edit(const CDialog& dlg, int id) { return dlg.Item<QLineEdit>(id); }

    // The text of the last box, "" when none was shown since `seen`.
    std::string LastBoxSince(std::size_t seen) const {
        // `seen` is the number of boxes before the step under test. If the step showed none, the
        // result is "", which differs from every prompt, so the comparison fails instead of
        // passing on an older box.
        return m_boxes.Boxes().size() > seen ? m_boxes.Boxes().back().m_strText : std::string();
    }

    CRecordingMessageBoxService m_boxes;
    CRecordingFileDialogService m_files;
    CFakeSettingsHost m_host;
};

}  // namespace

TEST_F(SettingsDialogsTest, ServerDialogStartsFromTheStoredSettingsAndForgetsCancelledEdits) {
    // The order is server, port, user, password, proxy flag, proxy name, proxy port. The flag is
    // false here, so the proxy box has to start clear.
    m_host.data.SetServer("kavex.example", 5561, "anna", "geheim", false, "proxy.example", 3128);
    CServerSettingsDialog dlg(m_boxes);
    dlg.SetMainDialog(&m_host);
    // The same dialog object is shown twice. The second round finds the stored values only if the
    // "77" typed and cancelled in the first is gone from both the fields and the dialog's members.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        const int result = RunModal(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Server - Einstellungen"));
            EXPECT_EQ(Edit(dlg, 1003)->text(), QStringLiteral("kavex.example"));
            EXPECT_EQ(Edit(dlg, 1004)->text(), QStringLiteral("5561"));
            EXPECT_EQ(Edit(dlg, 1005)->text(), QStringLiteral("anna"));
            // Shown masked; compared, never printed.
            EXPECT_TRUE(Edit(dlg, 1006)->text() == QStringLiteral("geheim"));
            EXPECT_EQ(Edit(dlg, 1006)->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(dlg.Item<QCheckBox>(1020)->isChecked());
            EXPECT_EQ(Edit(dlg, 1007)->text(), QStringLiteral("proxy.example"));
            EXPECT_EQ(Edit(dlg, 1008)->text(), QStringLiteral("3128"));
            // The proxy fields 1007 and 1008 are left out because they are disabled while the
            // proxy box is clear. "77" is a valid number too, so the port field raises no prompt.
            for (int id : {1003, 1004, 1005, 1006}) {
                Type(dlg, id, QStringLiteral("77"));
            }
            // Clicking the proxy box makes the dialog take its fields over, so the edits get
            // beyond the controls before the cancel, which makes forgetting them harder.
            Click(dlg, 1020);
            Click(dlg, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        // The dialog itself never writes the record.
        EXPECT_EQ(m_host.data.m_strServer, "kavex.example");
        EXPECT_EQ(m_host.data.m_bProxy, 0);
    }
}

TEST_F(SettingsDialogsTest, TlsBoxStartsFromTheChoiceForTheStoredServerAndPort) {
    m_host.data.SetServer("kavex.example", 5561, "anna", "", true, "proxy.example", 3128);
    CServerSettingsDialog dlg(m_boxes);
    dlg.SetMainDialog(&m_host);
    // The stored port is 5561. The first entry matches it and the box must be ticked; the second
    // differs only in its port, so a dialog that asked by server name alone would fail here.
    for (const char* tls : {"kavex.example:5561", "kavex.example:5560"}) {
        SCOPED_TRACE(tls);
        m_host.tls = tls;
        const bool on = m_host.tls == "kavex.example:5561";
        const int result = RunModal(dlg, [&] {
            auto* box = dlg.Item<QCheckBox>(1030);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), on);
            // Open to a tick while the proxy is chosen: the note says what it applies to.
            EXPECT_TRUE(box->isEnabled());
            Click(dlg, 1030);
            Click(dlg, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        // The single click inverts the starting state: ticked at first gives 0, clear at first
        // gives 1.
        EXPECT_EQ(dlg.m_bTls, on ? 0 : 1);
    }
}

TEST_F(SettingsDialogsTest, ProxyFieldsAreEnabledExactlyWithTheBoxAndTakenOverEitherWay) {
    // Both starting states run through the same steps, so the fields must follow the stored flag
    // when the dialog opens as well as each later click.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        m_host.data.SetServer("s", 5560, "u", "", stored, "127.0.0.1", 8080);
        CServerSettingsDialog dlg(m_boxes);
        dlg.SetMainDialog(&m_host);
        const int result = RunModal(dlg, [&] {
            // Reads the state of the proxy's name field and checks that the port field agrees, so
            // one bool stands for the pair in the checks below.
            auto enabled = [&] {
                const bool server = Edit(dlg, 1007)->isEnabled();
                EXPECT_EQ(Edit(dlg, 1008)->isEnabled(), server);
                return server;
            };
            EXPECT_EQ(enabled(), stored);
            Click(dlg, 1020);
            EXPECT_EQ(enabled(), !stored);
            Click(dlg, 1020);
            EXPECT_EQ(enabled(), stored);
            // Typed while enabled, then the box cleared: the values still count.
            if (!stored) {
                // Two clicks have brought the box back to its stored state. If that was clear, one
                // more ticks it, so in both rounds the typing meets enabled fields and the click
                // after it clears the box.
                Click(dlg, 1020);
            }
            Type(dlg, 1007, QStringLiteral("proxy.example"));
            Type(dlg, 1008, QStringLiteral("3128"));
            Click(dlg, 1020);
            EXPECT_FALSE(enabled());
            Click(dlg, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_bProxy, 0);
        // Name and port are the typed ones although the proxy flag is 0: a cleared box disables
        // the fields but does not make OK skip them.
        EXPECT_EQ(dlg.m_strProxyServer, "proxy.example");
        EXPECT_EQ(dlg.m_iProxyPort, 3128);
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(SettingsDialogsTest, PortFieldsTakeAnyWholeNumberAndRefuseEverythingElse) {
    // `value` matters only for accepted texts. A refused case is mended with 4711 later in its
    // showing, so its own `value` is not looked at.
    struct Case {
        const char* name;
        int field;
        QString text;
        bool accepted;
        int value;
    };
    const Case cases[] = {
        {"letters in the server port", 1004, QStringLiteral("abc"), false, 0},
        {"empty server port", 1004, QString(), false, 0},
        {"two numbers", 1004, QStringLiteral("55 60"), false, 0},
        {"letters in the proxy port", 1008, QStringLiteral("80x"), false, 0},
        {"empty proxy port", 1008, QString(), false, 0},
        // No range: ports outside 1 to 65535 are stored as they are.
        {"port 0", 1004, QStringLiteral("0"), true, 0},
        {"port past 65535", 1004, QStringLiteral("70000"), true, 70000},
        {"negative proxy port", 1008, QStringLiteral("-1"), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // Each case gets its own dialog, so a port taken over in one case cannot pass for the
        // result of the next.
        CServerSettingsDialog dlg(m_boxes);
        dlg.SetMainDialog(&m_host);
        const int result = RunModal(dlg, [&] {
            // The proxy port is typed while the box is ticked, as a user can.
            Click(dlg, 1020);
            Type(dlg, c.field, c.text);
            Click(dlg, IDOK);
            // An accepted text has already closed the dialog with the OK above; the steps below
            // are for one that is still open.
            if (c.accepted) {
                return;
            }
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].m_strText, kIntPrompt);
            // The box must belong to the settings dialog itself, and the focus must land on the
            // refused field so that the user can correct it at once.
            EXPECT_EQ(m_boxes.Boxes()[0].m_pOwner, &dlg);
            EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.field));
            // The proxy box takes the fields over too, with the same prompt, and the fields
            // follow it all the same.
            Click(dlg, 1020);
            // One box came from OK and the second from the click on the proxy box. The refused
            // text does not hold the click back: the box is cleared and the proxy's fields are
            // disabled.
            EXPECT_EQ(m_boxes.Boxes().size(), 2u);
            EXPECT_FALSE(Edit(dlg, 1007)->isEnabled());
            // Ticks the box again before the correction, since the proxy port in field 1008 can be
            // typed only while it is enabled.
            Click(dlg, 1020);
            Type(dlg, c.field, QStringLiteral("4711"));
            Click(dlg, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        // Picks the member that belongs to the field under test. Accepted numbers arrive
        // unchanged, such as 70000 or -1; refused texts end as the 4711 typed afterwards.
        const int port = c.field == 1004 ? dlg.m_iServerPort : dlg.m_iProxyPort;
        EXPECT_EQ(port, c.accepted ? c.value : 4711);
    }
}

// Both names go into the proxy's request line or to the resolver: only a host name or an IP
// address passes, whichever mode is chosen; empty ones are stored as they are.
TEST_F(SettingsDialogsTest, ServerAndProxyNamesMustBeHostNamesOrAddresses) {
    struct Case {
        int field;
        QString name;
        bool accepted;
    };
    // An IPv6 address passes bare, as "::1", or in brackets, as "[2001:db8::1]". "1.2.3" is
    // refused: it is no full IPv4 address and does not pass as a host name either.
    const Case cases[] = {
        {1003, QStringLiteral("kavex.example"), true},
        {1003, QStringLiteral("192.0.2.1"), true},
        {1003, QStringLiteral("::1"), true},
        {1003, QString(), true},
        {1003, QStringLiteral("a.example/x?"), false},
        {1003, QStringLiteral("a.example:5560"), false},
        {1003, QStringLiteral("http://a.example"), false},
        {1003, QStringLiteral("a example"), false},
        {1003, QStringLiteral("1.2.3"), false},
        {1007, QStringLiteral("proxy.example"), true},
        {1007, QStringLiteral("[2001:db8::1]"), true},
        {1007, QStringLiteral("proxy.example/x?"), false},
        {1007, QStringLiteral("anna@proxy.example"), false},
    };
    // The nine server names run in both modes and the four proxy names only with the box ticked,
    // which makes 22 showings.
    for (const bool proxy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString() + (proxy ? " in proxy mode" : " direct"));
            // The proxy's name counts only while the box is ticked, where it can be typed.
            if (c.field == 1007 && !proxy) continue;
            m_boxes.Clear();
            m_host.data.SetServer("kavex.example", 5560, "anna", "", proxy, "127.0.0.1", 8080);
            CServerSettingsDialog dlg(m_boxes);
            dlg.SetMainDialog(&m_host);
            const int result = RunModal(dlg, [&] {
                Type(dlg, c.field, c.name);
                Click(dlg, IDOK);
                if (c.accepted) return;
                EXPECT_TRUE(dlg.isVisible());
                ASSERT_EQ(m_boxes.Boxes().size(), 1u);
                const CMessageBoxRequest& box = m_boxes.Boxes()[0];
                EXPECT_EQ(box.m_strTitle, "Error");
                EXPECT_EQ(box.m_uType, MB_OK | MB_ICONERROR);
                // The refusal names the field and quotes the name. Both fields carry the label
                // "Server:", so the proxy's message adds "des Proxys" to tell them apart. \x84 and
                // \x93 are the German quotation marks in Windows-1252.
                const std::string field = c.field == 1003 ? "Der Name im Feld \x84Server:\x93 \x84"
                                                          : "Der Name im Feld \x84Server:\x93 des "
                                                            "Proxys \x84";
                // rfind with position 0 can match only at the very start, so this tests how the
                // message begins; its wording after "ist kein" is left open.
                EXPECT_EQ(box.m_strText.rfind(field + c.name.toStdString() + "\x93 ist kein", 0),
                          0u)
                    << box.m_strText;
                EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.field));
                // A valid name lets the refused cases end with IDOK too, so the checks after the
                // showing hold for both kinds.
                Type(dlg, c.field, QStringLiteral("kavex.example"));
                Click(dlg, IDOK);
            });
            EXPECT_EQ(result, IDOK);
            const std::string& stored = c.field == 1003 ? dlg.m_strServer : dlg.m_strProxyServer;
            // Accepted names are stored exactly as typed, brackets included; after a refusal the
            // stored name is the corrected one.
            EXPECT_EQ(stored, c.accepted ? c.name.toStdString() : "kavex.example");
            if (c.accepted) {
                EXPECT_TRUE(m_boxes.Boxes().empty());
            }
        }
    }
    // A proxy name an older file holds stays while the box is not ticked, as the field cannot
    // be edited then; ticked, it must be mended first.
    m_boxes.Clear();
    // "old/proxy" would be refused if typed, but it comes from the record while the proxy flag is
    // off.
    m_host.data.SetServer("kavex.example", 5560, "anna", "", false, "old/proxy", 8080);
    CServerSettingsDialog dlg(m_boxes);
    dlg.SetMainDialog(&m_host);
    EXPECT_EQ(RunModal(dlg, [&] { Click(dlg, IDOK); }), IDOK);
    EXPECT_EQ(dlg.m_strProxyServer, "old/proxy");
    // The second showing starts from the record again, with the box clear, so one click ticks it
    // and OK now checks the name. The single box counted inside also shows that the first showing
    // raised none.
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                           Click(dlg, 1020);
                           Click(dlg, IDOK);
                           EXPECT_TRUE(dlg.isVisible());
                           EXPECT_EQ(m_boxes.Boxes().size(), 1u);
                           Click(dlg, IDCANCEL);
                       }),
              IDCANCEL);
}

// An older data.ini may hold a proxy flag other than 0 and 1: the box shows it ticked, has two
// states only, and the value goes back as it was read until the box is clicked.
TEST_F(SettingsDialogsTest, AProxyFlagOtherThanZeroOrOneStaysUntilTheBoxIsClicked) {
    // Neither value is 0 or 1, and one is negative, so any nonzero flag has to count as ticked.
    for (const int stored : {2, -7}) {
        SCOPED_TRACE(stored);
        m_host.data.SetServer("s", 5560, "u", "", stored, "127.0.0.1", 8080);
        CServerSettingsDialog dlg(m_boxes);
        dlg.SetMainDialog(&m_host);
        EXPECT_EQ(RunModal(dlg,
                           [&] {
                               auto* box = dlg.Item<QCheckBox>(1020);
                               // A tristate box could show the value 2 as partially checked and
                               // pass through a third state when clicked.
                               EXPECT_FALSE(box->isTristate());
                               EXPECT_EQ(box->checkState(), Qt::Checked);
                               EXPECT_TRUE(Edit(dlg, 1007)->isEnabled());
                               Click(dlg, IDOK);
                           }),
                  IDOK);
        // The box itself can express only off and on, so getting 2 or -7 back shows that OK leaves
        // the flag alone when the box was not clicked.
        EXPECT_EQ(dlg.m_bProxy, stored);
        // Clicked: off, then on again, never a third state.
        EXPECT_EQ(RunModal(dlg,
                           [&] {
                               auto* box = dlg.Item<QCheckBox>(1020);
                               Click(dlg, 1020);
                               EXPECT_EQ(box->checkState(), Qt::Unchecked);
                               EXPECT_FALSE(Edit(dlg, 1007)->isEnabled());
                               Click(dlg, 1020);
                               EXPECT_EQ(box->checkState(), Qt::Checked);
                               Click(dlg, IDOK);
                           }),
                  IDOK);
        // Off and on again gives a plain 1: once the box has been clicked, its state replaces the
        // old value, even though it looks the same as at the start.
        EXPECT_EQ(dlg.m_bProxy, 1);
        // The dialog does not write the record, so this showing starts ticked from the old flag
        // again and a single click gives 0.
        EXPECT_EQ(RunModal(dlg,
                           [&] {
                               Click(dlg, 1020);
                               Click(dlg, IDOK);
                           }),
                  IDOK);
        EXPECT_EQ(dlg.m_bProxy, 0);
    }
}

TEST_F(SettingsDialogsTest, DownloadRangesArePromptedPriorityFirstThenTriesThenDownloads) {
    CDownloadOptionsDialog dlg(m_boxes);
    dlg.SetMainDialog(&m_host);
    const int result = RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Download - Optionen"));
        // The stored defaults.
        EXPECT_EQ(Edit(dlg, 1004)->text(), QString());
        EXPECT_EQ(Edit(dlg, 1005)->text(), QStringLiteral("6"));
        EXPECT_EQ(Edit(dlg, 1006)->text(), QStringLiteral("3"));
        EXPECT_EQ(Edit(dlg, 1007)->text(), QStringLiteral("5"));
        // One past the upper bound, zero, one past: each refused in turn.
        Type(dlg, 1007, QStringLiteral("11"));
        Type(dlg, 1005, QStringLiteral("0"));
        Type(dlg, 1006, QStringLiteral("10"));
        // One round of the refusals: the field that must be complained about, the text that mends
        // it and the prompt expected for it.
        struct Step {
            int field;
            const char* fix;
            std::string prompt;
        };
        // The order of the rows is the expected order of the checks, which is not that of the
        // field IDs. All three fields are wrong at first and each OK reports only one, so a
        // changed order shows up as a wrong prompt or focus.
        const Step steps[] = {
            {1007, "10", RangePrompt(1, 10)},
            {1005, "100", RangePrompt(1, 100)},
            {1006, "9", RangePrompt(1, 9)},
        };
        for (const Step& s : steps) {
            // Taken before the click, so that a prompt left from an earlier round cannot be
            // mistaken for this one.
            const std::size_t seen = m_boxes.Boxes().size();
            Click(dlg, IDOK);
            ASSERT_TRUE(dlg.isVisible()) << s.field;
            EXPECT_EQ(LastBoxSince(seen), s.prompt);
            EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(s.field));
            // Mends only the field just refused; the next OK then gets as far as the next wrong
            // one.
            Type(dlg, s.field, QString::fromLatin1(s.fix));
        }
        // The bounds themselves pass, and an empty directory is a directory.
        Click(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // One box for each refused field; the last OK, with 10, 100 and 9 in the fields, shows none.
    EXPECT_EQ(m_boxes.Boxes().size(), 3u);
    EXPECT_EQ(dlg.m_strDownloadDir, "");
    EXPECT_EQ(dlg.m_iPriority, 10);
    EXPECT_EQ(dlg.m_iTries, 100);
    EXPECT_EQ(dlg.m_iDownloads, 9);
}

TEST_F(SettingsDialogsTest, DownloadValueStoredOutOfRangeIsShownRefusedAndKeptOnCancel) {
    // The order is directory, tries, downloads, priority. Only the priority, 50, lies outside its
    // range of 1 to 10.
    m_host.data.SetDownloadOptions("/srv/dl", 6, 3, 50);
    CDownloadOptionsDialog dlg(m_boxes);
    dlg.SetMainDialog(&m_host);
    // The second showing must start with "/srv/dl" again, not with the "/anders" typed and
    // cancelled in the first.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        m_boxes.Clear();
        const int result = RunModal(dlg, [&] {
            EXPECT_EQ(Edit(dlg, 1004)->text(), QStringLiteral("/srv/dl"));
            EXPECT_EQ(Edit(dlg, 1007)->text(), QStringLiteral("50"));
            Type(dlg, 1004, QStringLiteral("/anders"));
            Click(dlg, IDOK);
            EXPECT_TRUE(dlg.isVisible());
            // Counting from 0 is enough here because the boxes were cleared at the start of the
            // round.
            EXPECT_EQ(LastBoxSince(0), RangePrompt(1, 10));
            Click(dlg, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        std::string dir;
        int tries = 0, downloads = 0, priority = 0;
        // Fills its four arguments from the record, in the order SetDownloadOptions takes them.
        // The priority must still be 50: neither the refusal nor the cancel pulls it into the
        // range.
        m_host.data.GetDownloadOptions(dir, tries, downloads, priority);
        EXPECT_EQ(dir, "/srv/dl");
        EXPECT_EQ(priority, 50);
    }
}

TEST_F(SettingsDialogsTest, PasswordEntriesMustMatchByteForByte) {
    // Needs no host: this dialog works only on its two entries and leaves the result in
    // m_strNewPassword.
    CPasswordDialog dlg(m_boxes);
    // Two empty entries are equal.
    EXPECT_EQ(RunModal(dlg, [&] { Click(dlg, IDOK); }), IDOK);
    EXPECT_TRUE(dlg.m_strNewPassword.empty());

    struct Case {
        const char* name;
        QString first, second;
    };
    const Case unequal[] = {
        {"letter case", QStringLiteral("Geheim"), QStringLiteral("geheim")},
        {"a trailing blank", QStringLiteral("geheim "), QStringLiteral("geheim")},
        {"one left empty", QStringLiteral("geheim"), QString()},
    };
    for (const Case& c : unequal) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // The answers are queued before the showing and used in order: Yes for the first mismatch,
        // No for the second.
        m_boxes.Answer(IDYES);
        m_boxes.Answer(IDNO);
        const int result = RunModal(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Passwort \u00c4ndern"));
            for (int id : {1008, 1009}) {
                EXPECT_EQ(Edit(dlg, id)->echoMode(), QLineEdit::Password);
                EXPECT_TRUE(Edit(dlg, id)->text().isEmpty());
            }
            Type(dlg, 1008, c.first);
            Type(dlg, 1009, c.second);
            Click(dlg, IDOK);
            // Yes: both fields emptied, the dialog still open for a new try.
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(Edit(dlg, 1008)->text().isEmpty());
            EXPECT_TRUE(Edit(dlg, 1009)->text().isEmpty());
            // The fields were emptied, so the unequal pair has to be typed again; two empty
            // entries would be equal and OK would close the dialog.
            Type(dlg, 1008, c.first);
            Type(dlg, 1009, c.second);
            // No: cancelled.
            Click(dlg, IDOK);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        for (const CMessageBoxRequest& box : m_boxes.Boxes()) {
            // The literal is split after \xFC because a hex escape takes in every hex digit that
            // follows, and the "b" and "e" of "berein" are such digits.
            EXPECT_EQ(box.m_strText,
                      "Eingaben stimmen nicht \xFC"
                      "berein.\nErneut versuchen?");
            EXPECT_EQ(box.m_strTitle, "Error");
            EXPECT_EQ(box.m_uType, MB_YESNO | MB_ICONQUESTION);
            EXPECT_EQ(box.m_pOwner, &dlg);
        }
    }

    // Equal entries close it; the next showing starts empty again.
    EXPECT_EQ(RunModal(dlg,
                       [&] {
                           Type(dlg, 1008, QStringLiteral("Neu-1"));
                           Type(dlg, 1009, QStringLiteral("Neu-1"));
                           Click(dlg, IDOK);
                       }),
              IDOK);
    // Compared inside EXPECT_TRUE, so a failure does not print the password as EXPECT_EQ would.
    EXPECT_TRUE(dlg.m_strNewPassword == "Neu-1");
    RunModal(dlg, [&] {
        EXPECT_TRUE(Edit(dlg, 1008)->text().isEmpty());
        EXPECT_TRUE(Edit(dlg, 1009)->text().isEmpty());
        Click(dlg, IDCANCEL);
    });
}

TEST_F(SettingsDialogsTest, PasswordThatTheTextCannotHoldIsRefusedWithoutShowingIt) {
    CPasswordDialog dlg(m_boxes);
    const int result = RunModal(dlg, [&] {
        // Cyrillic letters have no byte in Windows-1252. Both entries are the same, so the refusal
        // cannot come from the comparison of the two.
        Type(dlg, 1008, QStringLiteral("Пароль"));
        Type(dlg, 1009, QStringLiteral("Пароль"));
        Click(dlg, IDOK);
        EXPECT_TRUE(dlg.isVisible());
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // One box for the whole attempt, although both fields hold the same unusable text.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const std::string& text = m_boxes.Boxes()[0].m_strText;
    EXPECT_NE(text.find("Das Passwort enth\xE4lt ein Zeichen"), std::string::npos) << text;
    // The message must not name the character by its code point either, as that would give away a
    // part of the password.
    EXPECT_EQ(text.find("U+"), std::string::npos) << text;
}

TEST_F(SettingsDialogsTest, BrowseFillsTheRowOfItsButtonAndCancelChangesNothing) {
    CProgramPathsDialog dlg(m_boxes, m_files);
    // The paths come from the dialog's own members, set before the showing, and not from a
    // settings host.
    dlg.m_strFtpProgram = "/usr/bin/ftp";
    dlg.m_strTelnetProgram = "/usr/bin/telnet";
    const int result = RunModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Programmpfade"));
        EXPECT_EQ(Edit(dlg, 1000)->text(), QStringLiteral("/usr/bin/ftp"));
        EXPECT_EQ(Edit(dlg, 1001)->text(), QStringLiteral("/usr/bin/telnet"));
        // Typed but not yet taken over: the member still holds "/usr/bin/telnet", which lets the
        // steps below tell field and member apart.
        Type(dlg, 1001, QStringLiteral("getippt"));

        // The answer has to be queued before the click, because the file dialog is asked for and
        // answered while the click is handled.
        m_files.Pick(QStringLiteral("/opt/my tools/lftp"));
        Click(dlg, 1002);
        EXPECT_EQ(Edit(dlg, 1000)->text(), QStringLiteral("/opt/my tools/lftp"));
        // A picked path reaches the member at once, without waiting for OK.
        EXPECT_EQ(dlg.m_strFtpProgram, "/opt/my tools/lftp");
        // The other row keeps what the user typed there.
        EXPECT_EQ(Edit(dlg, 1001)->text(), QStringLiteral("getippt"));

        m_files.Cancel();
        Click(dlg, 1003);
        EXPECT_EQ(Edit(dlg, 1001)->text(), QStringLiteral("getippt"));
        // Still the path from the start: neither the pick for the other row nor the cancelled one
        // took over the typed "getippt".
        EXPECT_EQ(dlg.m_strTelnetProgram, "/usr/bin/telnet");

        m_files.Pick(QStringLiteral("/usr/local/bin/telnet-ssl"));
        Click(dlg, 1003);
        EXPECT_EQ(Edit(dlg, 1001)->text(), QStringLiteral("/usr/local/bin/telnet-ssl"));
        EXPECT_EQ(Edit(dlg, 1000)->text(), QStringLiteral("/opt/my tools/lftp"));

        // A path the text cannot hold is refused with a box; the row stays.
        m_files.Pick(QStringLiteral("/opt/Программы/ftp"));
        Click(dlg, 1002);
        EXPECT_EQ(Edit(dlg, 1000)->text(), QStringLiteral("/opt/my tools/lftp"));
        Click(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_strFtpProgram, "/opt/my tools/lftp");
    EXPECT_EQ(dlg.m_strTelnetProgram, "/usr/local/bin/telnet-ssl");
    // Four clicks on the browse buttons: a pick, a cancel, a second pick and the path that is
    // refused. Each one asks the service, whatever the answer.
    ASSERT_EQ(m_files.Requests().size(), 4u);
    for (const CFileDialogRequest& r : m_files.Requests()) {
        // The requests are for opening a file, with no filter, default extension or suggested
        // name, so the row's current path is not passed on as a file name.
        EXPECT_FALSE(r.m_bSave);
        EXPECT_TRUE(r.m_strDefaultExt.empty());
        EXPECT_TRUE(r.m_strFileName.empty());
        EXPECT_TRUE(r.m_strFilter.empty());
        EXPECT_EQ(r.m_pOwner, &dlg);
    }
    // Only the path that the text cannot hold raised a box; cancelling the file dialog is silent.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].m_strTitle, "Error");
}
