// The client's icon in the desktop's notification area ("Symbol im Infobereich"). Its menu
// shows how many downloads run, are finished and failed (the list's own counts), and
// offers the window, a link from the clipboard and the program's end; the window decides
// what each of them does.
#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <cstddef>
#include <functional>

#include "model/LinkQuery.h"

class QAction;
class QIcon;

class CTrayIcon : public QObject {
    Q_OBJECT

public:
    // The menu is a child of `window`: while the window runs modally, only its own children
    // take input.
    CTrayIcon(const QIcon& icon, std::function<CLinkCounts()> counts, QWidget* window);
    ~CTrayIcon() override;

    // Whether the desktop has a notification area to show the icon in.
    static bool DesktopHasTray();

    void SetToolTip(const QString& text);
    void Show();
    void Hide();
    bool IsShown() const { return m_bShown; }

    // The menu as the desktop shows it (for tests: its entries are actions with the texts
    // the user reads).
    QMenu& Menu() { return m_menu; }
    // The counts' entries as they stand now.
    void RefreshCounts();

signals:
    void ShowWindowRequested();
    void ClipboardLinkRequested();
    void ExitRequested();
    // A click on the icon itself.
    void Clicked();

private:
    std::function<CLinkCounts()> m_counts;
    QMenu m_menu;
    QAction* m_pRunning = nullptr;
    QAction* m_pFinished = nullptr;
    QAction* m_pFailed = nullptr;
    QSystemTrayIcon m_icon;
    bool m_bShown = false;
};
