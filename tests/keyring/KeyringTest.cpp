// The password in a real Secret Service (GNOME Keyring in a private session bus, see
// with-keyring.sh): kept per server and user, still there for the next start, moved out of
// an old data.ini, and never on disk in clear. And without any session bus: the user is
// told, and nothing is written anywhere. Passwords are compared, never printed.
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <optional>

#include "platform/KeychainPasswordStore.h"
#include "tests/app/ConnectedWindowFixture.h"
#include "tests/support/EventLoopWaits.h"

namespace {

struct CStoreAnswer {
    bool done = false;
    bool ok = false;
    std::string text;  // the error, or the password read
};

class KeyringTest : public ConnectedWindowTest {
protected:
    CStoreAnswer Store(IPasswordStore& store, const CPasswordKey& key, const std::string& pw) {
        CStoreAnswer a;
        store.StorePassword(key, pw, [&a](bool ok, const CText& error) {
            a = {true, ok, error.German()};
        });
        EXPECT_TRUE(RunUntil([&] { return a.done; }));
        return a;
    }
    CStoreAnswer Load(IPasswordStore& store, const CPasswordKey& key) {
        CStoreAnswer a;
        store.LoadPassword(key, [&a](bool found, const std::string& password) {
            a = {true, found, password};
        });
        EXPECT_TRUE(RunUntil([&] { return a.done; }));
        return a;
    }

    // The window on the real store, its sockets scripted.
    void RunOn(IPasswordStore& store, const std::function<void(CMainDialog&)>& act) {
        CMainDialog dlg(m_boxes, m_files, store, m_sockets);
        dlg.SetStartDir(Dir());
        RunActing(dlg, act, 30000);
    }

    // The connect button and the server's accept: what the login carried.
    std::string LoginSent(CMainDialog& w) {
        w.m_btnConnect->click();
        // The read at start may still be under way: the login waits for it.
        if (!RunUntil([&] { return !m_sockets.sockets.empty(); })) return "<no connect>";
        if (!m_sockets.Connected()) return "<not connected>";
        const std::vector<std::string> sent = NewlySent();
        return sent.size() == 1 ? sent[0] : "<" + std::to_string(sent.size()) + " messages>";
    }

    // What secret-tool, another program, finds in the Secret Service for the account.
    static std::optional<std::string> LookUp(const std::string& account) {
        QProcess tool;
        tool.start(
            QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("user"), QString::fromStdString(account),
             QStringLiteral("server"), QStringLiteral("kavex-client")});
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return std::nullopt;
        return tool.readAllStandardOutput().toStdString();
    }

    // Files below `dir` whose bytes hold `secret`.
    static QStringList FilesHolding(const QString& dir, const std::string& secret) {
        QStringList found;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) &&
                f.readAll().contains(QByteArray::fromStdString(secret))) {
                found << f.fileName();
            }
        }
        return found;
    }
};

using NoKeyringTest = KeyringTest;

}  // namespace

TEST_F(KeyringTest, StoreKeepsEachKeysPasswordApartAndRemovesIt) {
    CKeychainPasswordStore store;
    const CPasswordKey anna{"anna", "kavex.example", 5560};
    const CPasswordKey otherPort{"anna", "kavex.example", 5561};
    const CPasswordKey bert{"bert", "kavex.example", 5560};
    // Windows-1252 bytes: "Grüße €".
    const std::string umlauts =
        "Gr\xFC\xDF"
        "e \x80";
    ASSERT_TRUE(Store(store, anna, umlauts).ok);
    ASSERT_TRUE(Store(store, otherPort, "port-pw").ok);
    EXPECT_EQ(store.PendingWrites(), 0);

    CKeychainPasswordStore again;
    const CStoreAnswer a = Load(again, anna);
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(a.text == umlauts);
    EXPECT_TRUE(Load(again, otherPort).text == "port-pw");
    EXPECT_FALSE(Load(again, bert).ok);
    // As the keyring's own tools show it: the text the user typed.
    EXPECT_TRUE(LookUp(anna.Account()) == std::optional<std::string>("Grüße €"));

    ASSERT_TRUE(Store(again, anna, "").ok);
    EXPECT_FALSE(Load(again, anna).ok);
    EXPECT_TRUE(Load(again, otherPort).ok);
    // Removing what is not there is no failure.
    EXPECT_TRUE(Store(again, bert, "").ok);
}

TEST_F(KeyringTest, PasswordSetInTheDialogIsTheNextStartsLoginAndOnNoFile) {
    const std::string secret = "kvx-Dialog-Geheim-7";
    {
        CKeychainPasswordStore store;
        RunOn(store, [&](CMainDialog& w) {
            ConfirmServer(w, QStringLiteral("127.0.0.1"), QStringLiteral("anna"),
                          QString::fromStdString(secret));
            w.close();
        });
        ASSERT_TRUE(store.WaitForPendingWrites(10000));
    }
    EXPECT_EQ(Read("data.ini"), SettingsBytes(Settings("127.0.0.1", "anna")));
    EXPECT_TRUE(LookUp("anna@127.0.0.1:5560") == secret);

    // The client ends, and starts again.
    m_sockets.sockets.clear();
    m_nSeen = 0;
    CKeychainPasswordStore store;
    RunOn(store, [&](CMainDialog& w) {
        EXPECT_TRUE(LoginSent(w) == Msg("LOGIN anna " + secret));
        w.close();
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(Read("data.ini"), SettingsBytes(Settings("127.0.0.1", "anna")));
    EXPECT_TRUE(FilesHolding(m_dir.path(), secret).isEmpty());
    EXPECT_TRUE(FilesHolding(QDir::homePath(), secret).isEmpty());
}

TEST_F(KeyringTest, PasswordInAnOldDataIniMovesIntoTheKeyring) {
    const std::string secret = "kvx-Alt-Geheim-3";
    const CData old = Settings("127.0.0.1", "bert");
    ASSERT_EQ(SettingsBytes(old).substr(0, 6), std::string("\x04"
                                                           "bert\0",
                                                           6));
    Write("data.ini", OldSettingsBytes(old, secret));
    {
        CKeychainPasswordStore store;
        RunOn(store, [&](CMainDialog& w) {
            EXPECT_TRUE(RunUntil([&] { return Read("data.ini") == SettingsBytes(old); }));
            w.close();
        });
        ASSERT_TRUE(store.WaitForPendingWrites(10000));
    }
    EXPECT_TRUE(LookUp("bert@127.0.0.1:5560") == secret);
    EXPECT_TRUE(FilesHolding(m_dir.path(), secret).isEmpty());

    CKeychainPasswordStore store;
    RunOn(store, [&](CMainDialog& w) {
        EXPECT_TRUE(LoginSent(w) == Msg("LOGIN bert " + secret));
        w.close();
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(NoKeyringTest, WithoutASessionBusTheUserIsToldAndNothingIsWritten) {
    const std::string secret = "kvx-Ohne-Bus-5";
    CKeychainPasswordStore store;
    const CStoreAnswer refused = Store(store, CPasswordKey{"anna", "h", 1}, secret);
    EXPECT_FALSE(refused.ok);
    // Said in German first (the program's bytes); the backend's own message may follow.
    EXPECT_TRUE(refused.text.starts_with("kein Schl\xFCsselbund-Dienst erreichbar") ||
                refused.text.starts_with("Fehler des Schl\xFCsselbunds"))
        << refused.text;
    EXPECT_EQ(refused.text.find(secret), std::string::npos);
    EXPECT_FALSE(Load(store, CPasswordKey{"anna", "h", 1}).ok);

    RunOn(store, [&](CMainDialog& w) {
        ConfirmServer(w, QStringLiteral("127.0.0.1"), QStringLiteral("anna"),
                      QString::fromStdString(secret));
        EXPECT_TRUE(RunUntil([&] { return !m_boxes.Boxes().empty(); }));
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        const CMessageBoxRequest& box = m_boxes.Boxes()[0];
        EXPECT_NE(box.m_strText.find("kann nicht sicher gespeichert werden"), std::string::npos);
        EXPECT_EQ(box.m_strText.find(secret), std::string::npos);
        EXPECT_TRUE(RunUntil(
            [&] { return Read("data.ini") == SettingsBytes(Settings("127.0.0.1", "anna")); }));
        // For this session it is the login's password all the same.
        EXPECT_TRUE(LoginSent(w) == Msg("LOGIN anna " + secret));
        w.close();
    });
    EXPECT_TRUE(store.WaitForPendingWrites(10000));
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(Read("data.ini"), SettingsBytes(Settings("127.0.0.1", "anna")));
    EXPECT_TRUE(FilesHolding(m_dir.path(), secret).isEmpty());
    EXPECT_TRUE(FilesHolding(QDir::homePath(), secret).isEmpty());
}
