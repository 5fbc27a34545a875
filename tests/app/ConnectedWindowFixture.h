// The main window with its connection on a scripted socket: the test plays the server (or the
// proxy) with bytes and events, and reads what the window sent, showed and changed.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "platform/ListCtrl.h"
#include "tests/net/Fakes.h"
#include "tests/support/DialogActions.h"
#include "tests/support/MainWindowHelpers.h"

class ConnectedWindowTest : public WindowTest {
protected:
    // The menu commands of the settings and the external programs.
    static constexpr int kCmdFtp = 40001;
    static constexpr int kCmdTelnet = 40002;
    static constexpr int kCmdServer = 40003;
    static constexpr int kCmdDownload = 40004;
    static constexpr int kCmdPassword = 40005;
    static constexpr int kCmdPrograms = 40011;

    // As Run, with the window's sockets made by m_sockets and its connection's time kept by
    // m_clock.
    int RunScripted(const std::function<void(CMainDialog&)>& act) {
        CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets, m_clock);
        dlg.SetStartDir(Dir());
        return RunActing(dlg, act, 20000);
    }

    // Lets `act` work on `dlg` once the command has opened it; a dialog `act` leaves open is
    // ended with -2, so no case can hang.
    static void WithDialog(CMainDialog& w, CDialog& dlg, int command,
                           const std::function<void()>& act) {
        ActOnDialog(dlg, act);
        w.MenuAction(command)->trigger();
    }

    // The server dialog confirmed with these fields (the others as shown).
    void ConfirmServer(CMainDialog& w, const QString& server, const QString& user,
                       const std::optional<QString>& password = std::nullopt,
                       std::optional<bool> proxy = std::nullopt) {
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            Type(w.m_serverDialog, 1003, server);
            Type(w.m_serverDialog, 1005, user);
            if (password) Type(w.m_serverDialog, 1006, *password);
            auto* box = w.m_serverDialog.Item<QCheckBox>(1020);
            if (proxy && box->isChecked() != *proxy) box->click();
            Click(w.m_serverDialog, IDOK);
        });
    }
    // "Pwd ändern" confirmed with `password` typed twice.
    void ChangePassword(CMainDialog& w, const QString& password) {
        WithDialog(w, w.m_passwordDialog, kCmdPassword, [&] {
            Type(w.m_passwordDialog, 1008, password);
            Type(w.m_passwordDialog, 1009, password);
            Click(w.m_passwordDialog, IDOK);
        });
    }

    // A message as it travels: the text and its NUL.
    static std::string Msg(const std::string& text) { return text + '\0'; }

    // The connect button, the server's accept and its "LOGIN OK".
    void LogIn(CMainDialog& w) {
        w.m_btnConnect->click();
        ASSERT_TRUE(m_sockets.Connected());
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK")));
        ASSERT_TRUE(w.m_bConnected);
    }

    // What the window's sockets sent since the last call.
    std::vector<std::string> NewlySent() {
        const std::vector<std::string> all = m_sockets.AllSent();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(m_nSeen), all.end());
        m_nSeen = all.size();
        return fresh;
    }

    // The boxes shown since the last call, as "title: text".
    std::vector<std::string> NewBoxes() {
        std::vector<std::string> fresh;
        const auto& boxes = m_boxes.Boxes();
        for (std::size_t i = m_nBoxesSeen; i < boxes.size(); ++i) {
            fresh.push_back(boxes[i].m_strTitle + ": " + boxes[i].m_strText);
        }
        m_nBoxesSeen = boxes.size();
        return fresh;
    }

    // A data.ini whose download options name `dir` (tries 6, downloads 3, priority 5).
    void WriteDownloadDir(const std::string& dir) {
        CData data;
        data.SetDownloadOptions(dir, 6, 3, 5);
        WriteSettings(data);
    }

    // A links.dat of links the server has taken already ("downloading", with these job IDs
    // and options), so that after the login a status batch polls them.
    void WriteSubmittedLinks(const std::vector<std::pair<std::string, int>>& links) {
        CLinkArray array;
        for (const auto& [url, id] : links) {
            auto link = std::make_unique<CLink>(url, id, 0, "downloading");
            link->SetOptions("/srv/dl", 6, 3, 5);
            link->SetError("no error");
            link->m_iListID = static_cast<int>(array.size());
            array.push_back(std::move(link));
        }
        Write("links.dat", LinksBytes(array));
    }

    FakeSocketFactory m_sockets;
    FakeClock m_clock;
    std::size_t m_nSeen = 0;
    std::size_t m_nBoxesSeen = 0;
};
