// The main window from start to end: its first start, its controls and menu, proxy mode, the
// status line, the about box, and every way the window ends keeping the stores.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/AboutDialog.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"

// Each test here drives the real dialog from a lambda given to Run, ends the window inside that
// lambda, and then checks what is left: the dialog's result code, the recorded message boxes and
// the bytes of data.ini and links.dat. Whatever the window should find at start must be written
// before Run, and whatever a later check needs from inside the window must be copied out of the
// lambda.
TEST_F(WindowTest, FirstStartInAnEmptyFolder) {
    const int result = Run([&](CMainDialog& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavex Client"));
        EXPECT_TRUE(w.isVisible());
        // Defaults and an empty list.
        EXPECT_EQ(w.m_data.m_strServer, "127.0.0.1");
        EXPECT_EQ(w.m_data.m_iServerPort, 5560);
        EXPECT_FALSE(w.m_data.IsProxy());
        EXPECT_TRUE(w.m_links.empty());
        // An ASSERT leaves only this lambda, not the test. It is needed here because the following
        // lines dereference the pointer.
        ASSERT_NE(w.m_listCtrl, nullptr);
        EXPECT_EQ(w.m_listCtrl->model()->rowCount(), 0);
        // The four centred headings with widths of 30, 15, 25 and 29 per cent of the list's
        // outer width W.
        const int W = w.m_listCtrl->width();
        // The rectangle is in template units and MapDialogRect turns it into pixels, so the check
        // holds for whatever font the dialog is laid out with.
        EXPECT_EQ(W, w.MapDialogRect(QRect(7, 7, 263, 213)).width());
        const char* headings[] = {"F I L E", "Size", "Status", "Error"};
        const int percent[] = {30, 15, 25, 29};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(w.m_listCtrl->model()->headerData(c, Qt::Horizontal).toString(),
                      QLatin1String(headings[c]));
            // The product comes first and the integer division last, so each width is rounded
            // down. With W = 500 the columns get 150, 75, 125 and 145, together 495: the
            // percentages add up to 99, not 100.
            EXPECT_EQ(w.m_listCtrl->columnWidth(c), W * percent[c] / 100) << c;
        }
        EXPECT_EQ(w.m_listCtrl->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Status line, connect button, check box.
        EXPECT_EQ(w.Item<QLabel>(1017)->text(), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_statusText.German(), "Nicht verbunden");
        // The member and the control found by its id must be the same object, because the tests
        // use either one to reach the button.
        EXPECT_EQ(w.m_btnConnect, w.Item<QPushButton>(1019));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_TRUE(w.m_btnConnect->isEnabled());
        EXPECT_FALSE(w.Item<QCheckBox>(1018)->isChecked());
        EXPECT_EQ(w.Item<QCheckBox>(1018)->text(), QStringLiteral("Zwischenablage"));
        EXPECT_FALSE(w.m_bConnected);
        EXPECT_EQ(w.m_iTimer, 0u);
        // The rest of the control bar; no button is the default.
        EXPECT_EQ(w.findChildren<QGroupBox*>().value(0)->title(),
                  QStringLiteral("Kontroll-Leiste"));
        EXPECT_EQ(w.Item<QPushButton>(1022)->text(), QStringLiteral("Update"));
        EXPECT_EQ(w.Item<QPushButton>(1023)->text(), QStringLiteral("Debug"));
        EXPECT_EQ(w.Item<QPushButton>(1024)->text(), QStringLiteral("reset Liste "));
        // In a Qt dialog Enter presses the default button. Enter in the list has to end the window
        // with IDOK (see the last test), so no button may take the key.
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        }
        // "Auto-Update" below "Debug", off.
        ASSERT_NE(w.Item<QCheckBox>(1100), nullptr);
        EXPECT_EQ(w.Item<QCheckBox>(1100)->text(), QStringLiteral("Auto-Update"));
        EXPECT_FALSE(w.Item<QCheckBox>(1100)->isChecked());
        // bottom() is y + height - 1, the last pixel row of the button. A button at y 100 with
        // height 20 ends at 119, so the check box has to start at 120 or lower.
        EXPECT_GT(w.Item<QCheckBox>(1100)->y(), w.Item<QPushButton>(1023)->geometry().bottom());
        // The template's size, which is also the smallest; the window can grow and be
        // maximised. A minimise box and the application's icon.
        EXPECT_EQ(w.size(),
                  w.MapDialogRect(QRect(0, 0, 364, 237)).size() + QSize(0, w.MenuBar()->height()));
        EXPECT_EQ(w.minimumSize(), w.size());
        EXPECT_GT(w.maximumSize().width(), w.width());
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(w.windowIcon().isNull());
        EXPECT_NE(w.MenuAction(40010), nullptr);
        w.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // Closing writes both stores even though nothing was changed.
    EXPECT_EQ(Read("data.ini").size(), 49u);
    // The length 2 is needed: without it the string would end at the first NUL and compare as
    // empty.
    EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2));
}

TEST_F(WindowTest, ProxyModeShowsProxyAndDisablesTheConnectButton) {
    CData data;
    // The record is encoded to file bytes and written before the window starts, so proxy mode has
    // to come from reading data.ini and not from a setter call.
    data.SetServer("srv", 5560, "ich", "", true, "proxy.example", 3128);
    std::string bytes;
    ASSERT_TRUE(SettingsToBytes(data, bytes));
    Write("data.ini", bytes);
    Run([&](CMainDialog& w) {
        EXPECT_TRUE(w.m_data.IsProxy());
        EXPECT_EQ(w.Item<QLabel>(1017)->text(), QStringLiteral("Proxy"));
        EXPECT_FALSE(w.m_btnConnect->isEnabled());
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        w.close();
    });
    // Loading and saving again must give the same bytes, so a session that changes nothing leaves
    // the settings file as it was.
    EXPECT_EQ(Read("data.ini"), bytes);
}

TEST_F(WindowTest, SetStatusTextSetsLineButtonAndFlagAsAPair) {
    Run([&](CMainDialog& w) {
        struct Step {
            int state;
            const char* status;
            const char* button;
            bool connected;
        };
        // The order matters. 7 comes after 1 and has to keep the connected state it finds; run
        // first, it would have to show the unconnected one.
        const Step steps[] = {
            {1, "Verbunden", "Trennen", true},
            {7, "Verbunden", "Trennen", true},  // other values only refresh
            {0, "Nicht verbunden", "Verbinden", false},
        };
        for (const Step& s : steps) {
            w.SetStatusText(s.state);
            EXPECT_EQ(w.Item<QLabel>(1017)->text(), QLatin1String(s.status)) << s.state;
            EXPECT_EQ(w.m_btnConnect->text(), QLatin1String(s.button)) << s.state;
            EXPECT_EQ(w.m_bConnected, s.connected) << s.state;
        }
        w.m_statusText = CText::Value("anders");
        // -1 is one more value that only refreshes: the line takes whatever m_statusText holds at
        // that moment, here a text that neither 0 nor 1 would set.
        w.SetStatusText(-1);
        EXPECT_EQ(w.Item<QLabel>(1017)->text(), QStringLiteral("anders"));

        // A ticked "Zwischenablage" stays ticked through status changes.
        w.Item<QCheckBox>(1018)->click();
        EXPECT_EQ(w.m_bClipboard, 1);
        w.SetStatusText(1);
        w.SetStatusText(0);
        EXPECT_TRUE(w.Item<QCheckBox>(1018)->isChecked());
        w.close();
    });
}

TEST_F(WindowTest, InfoUeberOpensTheAboutBoxWhoseOkClosesOnlyIt) {
    QString caption, line1;
    bool mainStillOpen = false;
    Run([&](CMainDialog& w) {
        // This has to be queued before the menu entry is triggered, because trigger() blocks in
        // the about box's modal loop. The zero timer then fires from inside that loop, when the
        // box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            caption = about->windowTitle();
            for (QLabel* l : about->findChildren<QLabel*>()) {
                if (l->text().startsWith(QLatin1String("Kavex"))) {
                    line1 = l->text();
                }
            }
            // Id 1 is IDOK. The click ends the box's loop and so lets the trigger() call below
            // return.
            about->Item<QPushButton>(1)->click();
        });
        w.MenuAction(40017)->trigger();  // returns when the about box has closed
        mainStillOpen = w.isVisible();
        w.close();
    });
    EXPECT_EQ(caption, QStringLiteral("Info über Kavex Client"));
    EXPECT_EQ(line1, QStringLiteral("Kavex Client Version 2.0"));
    EXPECT_TRUE(mainStillOpen);
}

TEST_F(WindowTest, EntriesWithoutActionAreThereAndDoNothing) {
    Run([&](CMainDialog& w) {
        // "Html - Dokoment" and "SysInfo"; the connection's entries are in
        // ConnectionControlsTest.
        for (int id : {40006, 40015}) {
            QAction* a = w.MenuAction(id);
            ASSERT_NE(a, nullptr) << id;
            // Triggering a disabled QAction does nothing at all, so without this check the test
            // would also pass for entries that are merely grayed.
            EXPECT_TRUE(a->isEnabled()) << id;
            a->trigger();
        }
        EXPECT_TRUE(w.isVisible());
        w.close();
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(WindowTest, EveryWayTheWindowEndsSavesTheStores) {
    struct Case {
        const char* name;
        std::function<void(CMainDialog&)> end;
        int result;
    };
    // Every round runs a new window, and the result tells the ways apart: "Beenden" and Enter give
    // IDOK, the other three IDCANCEL.
    const Case cases[] = {
        {"close box", [](CMainDialog& w) { w.close(); }, IDCANCEL},
        {"Beenden", [](CMainDialog& w) { w.MenuAction(40010)->trigger(); }, IDOK},
        {"Escape", [](CMainDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }, IDCANCEL},
        {"Enter in the list",
         [](CMainDialog& w) {
             // The key goes to the list and not to the dialog, so this covers the list passing
             // Enter on instead of keeping it.
             w.m_listCtrl->setFocus();
             QTest::keyClick(w.m_listCtrl, Qt::Key_Return);
         },
         IDOK},
        {"termination request", [](CMainDialog& w) { w.OnTerminationRequest(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // An older session's files, to be replaced.
        Write("data.ini", "old");
        Write("links.dat", "old");
        const int result = Run([&](CMainDialog& w) { c.end(w); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(Read("data.ini"), DefaultSettingsBytes()) << c.name;
        EXPECT_EQ(Read("data.ini").size(), 49u) << c.name;
        EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2)) << c.name;
        // The recorder outlives the window, so the boxes of this round would otherwise still be
        // there in the next one.
        m_boxes.Clear();
        // Remove the damaged-file copies the "old" files made.
        for (const QString& f : QDir(m_dir.path()).entryList({QStringLiteral("*.damaged-*")})) {
            QFile::remove(QDir(m_dir.path()).filePath(f));
        }
    }
}
