// TLS in the main window on a scripted server: "Verschlüsselt (TLS)" in the server dialog,
// kept for the user per server and port while data.ini keeps its bytes, and the question
// about a certificate, whose default answer trusts nothing, and whose "Ja" is remembered for
// the next start.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "ConnectedWindowFixture.h"
#include "tests/support/EventLoopWaits.h"

namespace {

const std::string kSha(64, 'C');

CPeerCertificate SelfSigned() {
    CPeerCertificate c;
    c.m_strSubject = "CN=kavex.test";
    c.m_strIssuer = "CN=kavex.test";
    c.m_strValidFrom = "01.05.2025 10:00 UTC";
    c.m_strValidUntil = "31.05.2025 10:00 UTC";
    c.m_strSha256 = kSha;
    c.m_vProblems = {ECertificateProblem::SelfSigned};
    return c;
}

class TlsWindowTest : public ConnectedWindowTest {
protected:
    // The server dialog confirmed with the TLS box as `tls`.
    void ConfirmTls(CMainDialog& w, bool tls) {
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            auto* box = w.m_serverDialog.Item<QCheckBox>(1030);
            if (box->isChecked() != tls) box->click();
            Click(w.m_serverDialog, IDOK);
        });
    }
    bool TlsShown(CMainDialog& w) {
        bool shown = false;
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            shown = w.m_serverDialog.Item<QCheckBox>(1030)->isChecked();
            Click(w.m_serverDialog, IDCANCEL);
        });
        return shown;
    }
    // The connect button pressed, the TCP connection and handshake done, the certificate
    // shown; the question (if any) has had its turn.
    void ConnectTo(CMainDialog& w, const CPeerCertificate& certificate) {
        w.m_btnConnect->click();
        ASSERT_TRUE(m_sockets.Last().connects.back().tls);
        ASSERT_TRUE(m_sockets.Certificate(certificate));
        RunFor(50);
    }
};

TEST_F(TlsWindowTest, TheTlsBoxIsKeptPerServerAndPortAndDataIniKeepsItsBytes) {
    const CData data = Settings("kavex.example", "anna");
    WriteSettings(data);
    RunScripted([&](CMainDialog& w) {
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            auto* box = w.m_serverDialog.Item<QCheckBox>(1030);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Verschlüsselt (TLS)"));
            EXPECT_FALSE(box->isChecked());
            bool noted = false;
            for (const QLabel* label : w.m_serverDialog.findChildren<QLabel*>())
                noted = noted || label->text().startsWith(
                                     QStringLiteral("TLS gilt für die direkte Verbindung"));
            EXPECT_TRUE(noted);
            box->click();
            Click(w.m_serverDialog, IDCANCEL);
        });
        EXPECT_FALSE(TlsShown(w)) << "a cancelled tick is forgotten";
        ConfirmTls(w, true);
        EXPECT_TRUE(TlsShown(w));
        // The choice belongs to kavex.example:5560; another port starts without it.
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            Type(w.m_serverDialog, 1004, QStringLiteral("5570"));
            auto* box = w.m_serverDialog.Item<QCheckBox>(1030);
            if (box->isChecked()) box->click();
            Click(w.m_serverDialog, IDOK);
        });
        EXPECT_FALSE(TlsShown(w));
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            Type(w.m_serverDialog, 1004, QStringLiteral("5560"));
            Click(w.m_serverDialog, IDOK);
        });
        EXPECT_FALSE(TlsShown(w)) << "the box as confirmed goes with the server and port";
        ConfirmTls(w, true);
        w.close();
    });
    EXPECT_EQ(Read("data.ini"), SettingsBytes(data));
    // The next start reads it from the user's preferences.
    RunScripted([&](CMainDialog& w) {
        EXPECT_TRUE(TlsShown(w));
        w.close();
    });
}

TEST_F(TlsWindowTest, TheCertificateQuestionTrustsOnlyOnYesAndYesIsRemembered) {
    WriteSettings(Settings("127.0.0.1", "anna"));
    m_passwords.m_kept["anna@127.0.0.1:5560"] = "geheim";
    RunScripted([&](CMainDialog& w) {
        ConfirmTls(w, true);
        NewBoxes();
        // Unanswered, the box answers as Enter does: "Nein".
        ConnectTo(w, SelfSigned());
        ASSERT_TRUE(RunUntil([&] { return !w.m_connection.IsOpen(); }));
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Zertifikat nicht vertrauensw\xFCrdig: Das Zertifikat des "
                                 "Servers 127.0.0.1:5560",
                                 0),
                  0u)
            << boxes[0];
        EXPECT_EQ(m_boxes.Boxes().back().m_uType, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        EXPECT_TRUE(NewlySent().empty());
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));

        m_boxes.Answer(IDYES);
        ConnectTo(w, SelfSigned());
        EXPECT_EQ(NewBoxes().size(), 1u);
        ASSERT_TRUE(m_sockets.Last().certificateAccepted);
        ASSERT_TRUE(m_sockets.Connected());
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("LOGIN anna geheim")});
        w.close();
    });
    // Trusted for this server and port: the next start connects without a question.
    RunScripted([&](CMainDialog& w) {
        ConnectTo(w, SelfSigned());
        EXPECT_TRUE(NewBoxes().empty());
        EXPECT_TRUE(m_sockets.Last().certificateAccepted);
        w.close();
    });
}

}  // namespace
