// The window in English, as a desktop with an English locale gets it: its title, menus,
// controls, every dialog and menu the other window tests open and the boxes they show carry
// no German text that the catalog translates (each text they show is compared with the
// catalog's German sources). And the choice under Optionen > Sprache across a restart.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include "ConnectedWindowFixture.h"
#include "ModalActions.h"
#include "app/ClientApp.h"
#include "app/StatusLine.h"
#include "app/UserPreferences.h"
#include "dialogs/DownloadOptionsDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/StoreDialog.h"
#include "platform/Translation.h"
#include "tests/support/TestEnvironment.h"
#include "translations/catalog/Catalog.h"

namespace {

QStringList MenuTexts(const QMenu& menu) {
    QStringList texts{menu.title()};
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        texts << a->text();
        if (a->menu() != nullptr) texts << MenuTexts(*a->menu());
    }
    return texts;
}

// Every text a window shows: its title, its controls' texts, its menus, its list headings.
QStringList ShownTexts(const QWidget& top) {
    QStringList texts{top.windowTitle()};
    for (const QLabel* l : top.findChildren<QLabel*>()) texts << l->text();
    for (const QAbstractButton* b : top.findChildren<QAbstractButton*>()) texts << b->text();
    for (const QGroupBox* g : top.findChildren<QGroupBox*>()) texts << g->title();
    for (const QMenuBar* bar : top.findChildren<QMenuBar*>()) {
        for (const QAction* a : bar->actions()) {
            if (a->menu() != nullptr) texts << MenuTexts(*a->menu());
        }
    }
    for (const QHeaderView* h : top.findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || h->model() == nullptr) continue;
        for (int c = 0; c < h->count(); ++c) {
            texts << h->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

QStringList MenuBarTitles(const CMainDialog& w) {
    QStringList titles;
    for (const QAction* a : w.MenuBar()->actions()) titles << a->text();
    return titles;
}

class EnglishWindowTest : public ConnectedWindowTest {
protected:
    void SetUp() override {
        ConnectedWindowTest::SetUp();
        CCatalog catalog;
        QString error;
        ASSERT_TRUE(CCatalog::Read(QStringLiteral(KAVEX_CATALOG_EN), catalog, error))
            << error.toStdString();
        // The German texts that English changes: one of them on the screen is a text left
        // untranslated.
        for (const CCatalogEntry& e : catalog.m_entries) {
            if (e.m_strTranslation != e.m_strSource) m_german.insert(e.m_strSource);
        }
        ASSERT_GT(m_german.size(), 100);
        ASSERT_TRUE(m_english.Install(QStringLiteral("en")));
    }

    // The texts among `shown` that are German: a German text whole, or, inside a longer
    // text (a box composed of several), a German sentence.
    QStringList Untranslated(const QStringList& shown) const {
        QStringList left;
        for (const QString& text : shown) {
            for (const QString& german : m_german) {
                const bool sentence = german.size() >= 12 && !german.contains(u'%');
                if (text == german || (sentence && text.contains(german))) {
                    left << text + QStringLiteral("  <- ") + german;
                }
            }
        }
        return left;
    }
    void ExpectEnglish(const QStringList& shown, const char* where) const {
        const QStringList left = Untranslated(shown);
        EXPECT_TRUE(left.isEmpty()) << where << ":\n" << left.join(u'\n').toStdString();
        EXPECT_FALSE(shown.isEmpty()) << where;
    }
    // The boxes since the last call as the user reads them.
    QStringList NewBoxTexts() {
        QStringList texts;
        const auto& boxes = m_boxes.Boxes();
        for (std::size_t i = m_nShownBoxes; i < boxes.size(); ++i) {
            texts << Translation::Text(boxes[i].m_title) + QStringLiteral(": ") +
                         Translation::Text(boxes[i].m_text);
        }
        m_nShownBoxes = boxes.size();
        return texts;
    }

    QSet<QString> m_german;
    CTranslation m_english;
    std::size_t m_nShownBoxes = 0;
};

TEST_F(EnglishWindowTest, TheWindowItsMenusAndItsControlsReadInEnglish) {
    RunScripted([&](CMainDialog& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavex Client"));
        EXPECT_EQ(MenuBarTitles(w),
                  (QStringList{"File", "Options", "Commands", "Programs", "Info"}));
        ExpectEnglish(ShownTexts(w), "the main window");
        EXPECT_EQ(StatusLine(w), QStringLiteral("Not connected"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Connect"));
        // Each language by its own name.
        const QMenu* language = qobject_cast<QMenu*>(w.MenuAction(40031)->parent());
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(MenuTexts(*language),
                  (QStringList{"Language", "Automatic", "Deutsch", "English"}));
        LogIn(w);
        EXPECT_EQ(StatusLine(w), QStringLiteral("Connected"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Disconnect"));
        w.close();
    });
}

TEST_F(EnglishWindowTest, EveryDialogAndMenuTheWindowOpensReadsInEnglish) {
    WriteSubmittedLinks({{"http://a.example/eins.zip", 11}});
    RunScripted([&](CMainDialog& w) {
        const struct {
            int command;
            const char* title;
        } dialogs[] = {
            {40003, "Server - Settings"},
            {40004, "Download - Options"},
            {40005, "Change Password"},
            {40011, "Program Paths"},
            {40021, "LGET"},
            {40026, "Store"},
            {40020, "Export"},
            {40017, "About Kavex Client"},
        };
        for (const auto& d : dialogs) {
            QStringList shown;
            WhenModal<CDialog>([&shown](CDialog& dialog) {
                shown = ShownTexts(dialog);
                dialog.EndDialog(IDCANCEL);
            });
            w.MenuAction(d.command)->trigger();
            ASSERT_FALSE(shown.isEmpty()) << d.title;
            EXPECT_EQ(shown.front(), QLatin1String(d.title));
            ExpectEnglish(shown, d.title);
        }
        w.MenuAction(40016)->trigger();
        ASSERT_TRUE(w.m_cmdWindow.isVisible());
        EXPECT_EQ(w.m_cmdWindow.windowTitle(), QStringLiteral("Command - Window"));
        ExpectEnglish(ShownTexts(w.m_cmdWindow), "the command window");
        w.m_cmdWindow.close();

        QStringList context;
        WhenPopup([&context](QMenu& m) { context = MenuTexts(m); });
        QWidget* viewport = w.m_listCtrl->viewport();
        const QPoint row = w.m_listCtrl->visualRect(w.m_listCtrl->model()->index(0, 1)).center();
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, row);
        QContextMenuEvent request(QContextMenuEvent::Mouse, row, viewport->mapToGlobal(row));
        QApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, row);
        EXPECT_EQ(context, (QStringList{"Choose", "Update", "Reget", "Remove from list",
                                        "Copy URL to Clipboard"}));
        // The server's words in the list stay as they came.
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("downloading"));
        w.close();
    });
}

TEST_F(EnglishWindowTest, TheBoxesReadInEnglishWithTheirValuesAsTheyCame) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        w.MenuAction(40014)->trigger();  // Var
        ASSERT_TRUE(m_sockets.Receive(Msg("VAR 7 2 5 1")));
        Click(w, 1023);  // Debug
        WhenModal<CStoreDialog>([](CStoreDialog& d) {
            Type(d, CStoreDialog::kIdFileName, QStringLiteral("zwei Worte"));
            Click(d, IDOK);
        });
        w.MenuAction(40026)->trigger();
        WhenModal<CDownloadOptionsDialog>([](CDownloadOptionsDialog& d) {
            Type(d, CDownloadOptionsDialog::kIdTries, QStringLiteral("viele"));
            Click(d, IDOK);
            d.EndDialog(IDCANCEL);
        });
        w.MenuAction(40004)->trigger();
        WhenModal<CPasswordDialog>([](CPasswordDialog& d) {
            Type(d, CPasswordDialog::kIdNewPassword, QStringLiteral("eins"));
            Type(d, CPasswordDialog::kIdRepeatPassword, QStringLiteral("zwei"));
            Click(d, IDOK);
            d.EndDialog(IDCANCEL);
        });
        w.MenuAction(40005)->trigger();
        m_boxes.Answer(IDNO);
        Click(w, 1024);                  // reset Liste
        w.MenuAction(40019)->trigger();  // Disconnect
        const QStringList boxes = NewBoxTexts();
        const QStringList expected = {
            QStringLiteral("Information: Connected to the server"),
            QStringLiteral("Var: Downloads: 7\nQueued: 2\nFinished: 5\nUsers online: 1"),
            QStringLiteral("INFO: Mode: \r\nm_bBusy: 0 - m_bTransmitting: 0 - m_iActual: 0 - "
                           "m_iUpdate: 0\r\nRequest: none"),
            QString::fromUtf8("Error: STORE was not sent: The field “File name:” holds a blank.\n"
                              "The server splits the fields of the command at the blanks. Please "
                              "enter it without blanks."),
            QStringLiteral("Kavex Client: Please enter a whole number."),
            QStringLiteral("Error: The entries do not match.\nTry again?"),
            QStringLiteral("Info: All links will be lost!\nDo you really want to go on?"),
            QStringLiteral("Info: Connection closed"),
        };
        EXPECT_EQ(boxes.join(QStringLiteral("\n--\n")).toStdString(),
                  expected.join(QStringLiteral("\n--\n")).toStdString());
        ExpectEnglish(boxes, "the boxes");
        w.close();
    });
}

// The status line is put together from several texts and numbers: each part in English, the
// counts as English writes them, the server's words as they came.
TEST_F(EnglishWindowTest, TheStatusLineReadsInEnglish) {
    CStatusLine line;
    line.SetConnection(CStatusLine::EConnection::kConnected);
    CActivityReport report;
    report.m_eWork = CActivityReport::EWork::Submission;
    report.m_iDone = 40000;
    report.m_iTotal = 300000;
    line.Take(report, "");
    EXPECT_EQ(Translation::Text(line.Line()), QStringLiteral("Sending links: 40,000 of 300,000"));
    report.m_eState = CActivityReport::EState::Refused;
    report.m_strLink = "http://a.example/x";
    report.m_strAnswer = "GET 0 fehlgeschlagen";
    line.Take(report, "14:03:12");
    EXPECT_EQ(Translation::Text(line.Line()),
              QStringLiteral("Sending links stopped at 14:03:12 after 40,000 of 300,000: the "
                             "server refuses http://a.example/x: GET 0 fehlgeschlagen"));
    report = CActivityReport();
    report.m_eState = CActivityReport::EState::NoAnswer;
    report.m_strAsked = "VERSION";
    report.m_iWaitedSeconds = 30;
    line.Take(report, "14:05:00");
    EXPECT_EQ(Translation::Text(line.Line()),
              QString::fromUtf8("No answer of the server to “VERSION” in 30 s, disconnected "
                                "(14:05:00)"));
    // The German form stays the program's own.
    EXPECT_EQ(line.Text(),
              "Keine Antwort des Servers auf \x84VERSION\x93 in 30 s, Verbindung "
              "getrennt (14:05:00)");
}

// Optionen > Sprache: the choice is kept for the user and holds from the next start, over
// the desktop's German (the tests' own); "Automatisch" gives the desktop's again.
TEST(LanguageChoiceTest, HoldsFromTheNextStart) {
    const CDesktopLanguage german("de");
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    CRecordingMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    // One start of the client: the language set up as the program does, then the window.
    const auto start = [&](const std::function<void(CMainDialog&)>& act) {
        CTranslation translation;
        CClientApp::SetUpApplication(app, translation);
        CMainDialog w(boxes, files, passwords);
        w.SetStartDir(config.path().toStdString());
        QTimer::singleShot(0, &w, [&] {
            act(w);
            w.close();
        });
        w.DoModal();
    };
    const auto checked = [](CMainDialog& w) {
        QStringList on;
        const auto* menu = qobject_cast<QMenu*>(w.MenuAction(40031)->parent());
        for (const QAction* a : menu->actions()) {
            if (a->isChecked()) on << a->text();
        }
        return on;
    };

    start([&](CMainDialog& w) {
        EXPECT_EQ(MenuBarTitles(w).front(), QStringLiteral("Datei"));
        EXPECT_EQ(checked(w), QStringList{"Automatisch"});
        w.MenuAction(40032)->trigger();  // English
        // The window stays as it was built; the box says when the choice holds.
        EXPECT_EQ(MenuBarTitles(w).front(), QStringLiteral("Datei"));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].m_strText,
                  "Die gew\xE4hlte Sprache gilt ab dem n\xE4"
                  "chsten Start des Clients.");
        EXPECT_EQ(checked(w), QStringList{"English"});
    });
    EXPECT_EQ(CUserPreferences().Language(), QStringLiteral("en"));
    start([&](CMainDialog& w) {
        EXPECT_EQ(MenuBarTitles(w),
                  (QStringList{"File", "Options", "Commands", "Programs", "Info"}));
        EXPECT_EQ(StatusLine(w), QStringLiteral("Not connected"));
        EXPECT_EQ(checked(w), QStringList{"English"});
        w.MenuAction(40030)->trigger();  // Automatic
    });
    EXPECT_EQ(CUserPreferences().Language(), QString());
    start([&](CMainDialog& w) { EXPECT_EQ(MenuBarTitles(w).front(), QStringLiteral("Datei")); });
    // The choice of the language already chosen changes nothing and says nothing.
    start([&](CMainDialog& w) { w.MenuAction(40030)->trigger(); });
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

}  // namespace
