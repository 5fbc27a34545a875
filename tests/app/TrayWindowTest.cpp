// The icon in the notification area, offscreen (the desktop's answer whether it has a
// notification area is the test's): "Symbol im Infobereich" is grayed without one and kept
// for the user; the icon's menu counts the downloads and offers the window, a link from the
// clipboard and the end; with the icon on, the close request hides the window there, and
// "Beenden" or the system's end still end the program with the usual save.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "ConnectedWindowFixture.h"
#include "app/TrayIcon.h"
#include "app/UserPreferences.h"

namespace {

constexpr int kCmdTrayIcon = 40101;

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text()) +
                     (a->isEnabled() || a->isSeparator() ? QString() : QStringLiteral(" (grau)"));
    }
    return texts;
}

QAction* Entry(CTrayIcon& tray, const QString& text) {
    for (QAction* a : tray.Menu().actions()) {
        if (a->text() == text) return a;
    }
    return nullptr;
}

}  // namespace

class TrayWindowTest : public ConnectedWindowTest {
protected:
    // A window that is told whether the desktop has a notification area.
    int RunWithTray(bool available, const std::function<void(CMainDialog&)>& act) {
        CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
        dlg.SetStartDir(Dir());
        dlg.SetTrayAvailability([available] { return available; });
        QTimer::singleShot(0, &dlg, [&] { act(dlg); });
        QTimer::singleShot(20000, &dlg, [&] {
            ADD_FAILURE() << "window did not end";
            dlg.EndDialog(-2);
        });
        return dlg.DoModal();
    }

    void WriteLinksInEveryState() {
        CLinkArray links;
        auto add = [&](const char* url, const char* status, const char* error) {
            links.push_back(std::make_unique<CLink>(url, 1, 0, status));
            links.back()->SetError(error);
            links.back()->m_iListID = static_cast<int>(links.size()) - 1;
        };
        add("http://a.example/1", "local", "");
        add("http://a.example/2", "downloading", "no error");
        add("http://a.example/3", "downloading", "no error");
        add("http://a.example/4", "reget", "no error");
        add("http://a.example/5", "finished", "no error");
        add("http://a.example/6", "finished", "404 Not Found");
        add("http://a.example/7", "finished", "");
        Write("links.dat", LinksBytes(links));
    }
};

TEST_F(TrayWindowTest, WithoutANotificationAreaTheChoiceIsGrayedAndCloseEndsTheWindow) {
    CUserPreferences().SetTrayIcon(true);
    const int result = RunWithTray(false, [](CMainDialog& w) {
        QAction* choice = w.MenuAction(kCmdTrayIcon);
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->isCheckable());
        EXPECT_FALSE(choice->isEnabled());
        EXPECT_FALSE(choice->isChecked());
        EXPECT_FALSE(w.TrayIconShown());
        w.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(CUserPreferences().TrayIcon()) << "the user's choice stays for a desktop with one";
}

TEST_F(TrayWindowTest, TheChoiceIsKeptAndTheCloseHidesTheWindowUntilBeendenEndsIt) {
    WriteLinksInEveryState();
    EXPECT_FALSE(CUserPreferences().TrayIcon());
    const int result = RunWithTray(true, [&](CMainDialog& w) {
        QAction* choice = w.MenuAction(kCmdTrayIcon);
        ASSERT_TRUE(choice->isEnabled());
        EXPECT_FALSE(choice->isChecked());
        choice->trigger();
        EXPECT_TRUE(CUserPreferences().TrayIcon());
        ASSERT_TRUE(w.TrayIconShown());
        CTrayIcon& tray = *w.TrayIcon();
        emit tray.Menu().aboutToShow();
        EXPECT_EQ(Texts(tray.Menu()),
                  (QStringList{"Laufend: 3 (grau)", "Fertig: 1 (grau)", "Fehlgeschlagen: 2 (grau)",
                               "-", "Fenster zeigen", "Link aus der Zwischenablage hinzufügen", "-",
                               "Beenden"}));

        w.close();
        EXPECT_TRUE(w.IsInTray());
        EXPECT_FALSE(w.isVisible());
        // The modal run goes on: the window comes back as it was.
        RunFor(50);
        Entry(tray, QStringLiteral("Fenster zeigen"))->trigger();
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.IsInTray());

        w.close();
        ASSERT_FALSE(w.isVisible());
        w.AddLink("http://a.example/8");
        Entry(tray, QStringLiteral("Beenden"))->trigger();
    });
    EXPECT_EQ(result, IDOK);
    CLinkArray saved;
    ASSERT_EQ(LoadLinks(PathOf("links.dat").toStdString(), saved, ELinkIds::kRowIndex).m_eState,
              CLoadResult::kOk);
    ASSERT_EQ(saved.size(), 8u);
    EXPECT_EQ(saved[7]->URL(), "http://a.example/8");

    // The next start shows the icon at once; turned off, the close ends the window again.
    const int again = RunWithTray(true, [](CMainDialog& w) {
        EXPECT_TRUE(w.MenuAction(kCmdTrayIcon)->isChecked());
        EXPECT_TRUE(w.TrayIconShown());
        w.MenuAction(kCmdTrayIcon)->trigger();
        EXPECT_FALSE(w.TrayIconShown());
        w.close();
    });
    EXPECT_EQ(again, IDCANCEL);
    EXPECT_FALSE(CUserPreferences().TrayIcon());
}

TEST_F(TrayWindowTest, TheSystemsEndEndsAWindowHiddenInTheNotificationArea) {
    CUserPreferences().SetTrayIcon(true);
    const int result = RunWithTray(true, [](CMainDialog& w) {
        w.close();
        ASSERT_TRUE(w.IsInTray());
        w.AddLink("http://a.example/hidden");
        EXPECT_TRUE(w.OnTerminationRequest());
    });
    EXPECT_EQ(result, IDCANCEL);
    CLinkArray saved;
    LoadLinks(PathOf("links.dat").toStdString(), saved, ELinkIds::kRowIndex);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->URL(), "http://a.example/hidden");
}

// The clipboard's link becomes a link as a capture makes it, and goes out at once when logged
// in; a text without the prefix is said so and adds nothing.
TEST_F(TrayWindowTest, TheClipboardEntryAddsTheLinkOnTheClipboard) {
    CUserPreferences().SetTrayIcon(true);
    RunWithTray(true, [&](CMainDialog& w) {
        CTrayIcon& tray = *w.TrayIcon();
        LogIn(w);
        NewlySent();
        QGuiApplication::clipboard()->setText(QStringLiteral("ftp://b.example/from-tray.tar"));
        Entry(tray, QStringLiteral("Link aus der Zwischenablage hinzufügen"))->trigger();
        ASSERT_EQ(w.m_links.size(), 1u);
        EXPECT_EQ(w.m_links[0]->URL(), "ftp://b.example/from-tray.tar");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{
                                   Msg("GET \"ftp://b.example/from-tray.tar\" 6 305 \"\"")});
        NewBoxes();

        QGuiApplication::clipboard()->setText(QStringLiteral("kein Link"));
        Entry(tray, QStringLiteral("Link aus der Zwischenablage hinzufügen"))->trigger();
        EXPECT_EQ(w.m_links.size(), 1u);
        const std::vector<std::string> boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Info: Die Zwischenablage enth\xE4lt keinen Link", 0), 0u)
            << boxes[0];
        w.OnExit();
    });
}
