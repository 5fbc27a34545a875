// The list's context menu on a scripted connection: a right click on a row, its entries,
// "Update" and "Reget" for the link at the selection mark, nothing below the last row.
#include <QAction>
#include <QContextMenuEvent>
#include <QTest>

#include "ConnectedWindowFixture.h"
#include "ModalActions.h"
#include "tests/support/EventLoopWaits.h"

namespace {

// Four submitted links: none is sent by the batch that starts with the login.
CLinkArray FourLinks() {
    CLinkArray links;
    for (int i = 0; i < 4; ++i) {
        links.push_back(std::make_unique<CLink>("http://h.example/f" + std::to_string(i) + ".zip",
                                                0, 0, "local"));
        links.back()->SetState(10 + i, 100, i % 2 == 0 ? "downloading" : "finished", "no error");
        links.back()->m_iListID = i;
    }
    return links;
}

QPoint RowPoint(CMainDialog& w, int row) {
    return w.m_listCtrl->visualRect(w.m_listCtrl->model()->index(row, 1)).center();
}

// A press of the right button on the row, then the context menu request the desktop sends.
void RightClick(CMainDialog& w, const QPoint& pos) {
    QWidget* viewport = w.m_listCtrl->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &menu);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, pos);
}

// Right-clicks the row and chooses the entry with that text.
void Choose(CMainDialog& w, int row, const QString& entry) {
    WhenPopup([entry](QMenu& m) {
        for (QAction* a : m.actions()) {
            if (a->text() == entry) a->trigger();
        }
    });
    RightClick(w, RowPoint(w, row));
}

}  // namespace

TEST_F(ConnectedWindowTest, TheContextMenuHasItsFourEntries) {
    Write("links.dat", LinksBytes(FourLinks()));
    RunScripted([&](CMainDialog& w) {
        QStringList texts;
        QList<bool> enabled;
        WhenPopup([&](QMenu& m) {
            for (QAction* a : m.actions()) {
                texts << a->text();
                enabled << a->isEnabled();
            }
        });
        RightClick(w, RowPoint(w, 1));
        EXPECT_EQ(texts,
                  (QStringList{"Update", "Reget", "Aus Liste entfernen", "Copy Url to Clipboard"}));
        EXPECT_EQ(enabled, (QList<bool>{true, true, true, true}));
        EXPECT_EQ(w.m_listCtrl->GetSelectionMark(), 1) << "the right click selected the row";
        w.close();
    });
}

TEST_F(ConnectedWindowTest, NoMenuBelowTheLastRowOrInAnEmptyList) {
    RunScripted([&](CMainDialog& w) {
        int menus = 0;
        QObject watcher;
        auto* poll = new QTimer(&watcher);
        QObject::connect(poll, &QTimer::timeout, [&] {
            if (auto* m = QApplication::activePopupWidget()) {
                ++menus;
                m->close();
            }
        });
        poll->start(5);
        RightClick(w, QPoint(20, 20));  // the list is empty
        w.AddLink("http://h.example/only.zip");
        RightClick(w, QPoint(20, w.m_listCtrl->viewport()->height() - 5));
        RunFor(50);
        EXPECT_EQ(menus, 0);
        w.close();
    });
}

TEST_F(ConnectedWindowTest, UpdateAndRegetActOnTheLinkAtTheSelectionMark) {
    Write("links.dat", LinksBytes(FourLinks()));
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        // A link never submitted has job 0: the STATUS and the REGET are for job 0.
        w.AddLink("http://h.example/new.zip");
        Choose(w, 4, "Update");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 0")});
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 0 0 0 0 local no error")));
        Choose(w, 2, "Update");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 12")});
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 12 0 0 100 downloading no error")));
        Choose(w, 4, "Reget");
        EXPECT_EQ(Cell(w, 4, 2), QStringLiteral("reget"));
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("REGET 0")});
        ASSERT_TRUE(m_sockets.Receive(Msg("REGET 0 downloading no error")));
        EXPECT_TRUE(NewlySent().empty()) << "the batch has ended";

        // Rows 0 to 2 selected from row 0: the mark stays at row 0 when row 2 is clicked.
        QWidget* viewport = w.m_listCtrl->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowPoint(w, 0));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowPoint(w, 2));
        ASSERT_EQ(w.m_listCtrl->selectionModel()->selectedRows().size(), 3);
        Choose(w, 2, "Reget");
        ASSERT_EQ(w.m_listCtrl->selectionModel()->selectedRows().size(), 3);
        EXPECT_EQ(w.m_links[0]->m_iReget, 1);
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("reget"));
        for (std::size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(w.m_links[i]->m_iReget, 0) << i;
            EXPECT_NE(Cell(w, static_cast<int>(i), 2), QStringLiteral("reget")) << i;
        }
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("REGET 10")});
        w.close();
    });
}

TEST_F(ConnectedWindowTest, RegetWhileNotConnectedMarksTheRowAndTheLoginBatchSendsIt) {
    Write("links.dat", LinksBytes(FourLinks()));
    RunScripted([&](CMainDialog& w) {
        Choose(w, 2, "Update");
        Choose(w, 2, "Reget");
        EXPECT_EQ(Cell(w, 2, 2), QStringLiteral("reget"));
        EXPECT_TRUE(m_sockets.sockets.empty());
        EXPECT_TRUE(m_boxes.Boxes().empty());
        LogIn(w);
        EXPECT_EQ(NewlySent(), (std::vector<std::string>{Msg("LOGIN  "), Msg("REGET 12")}));
        w.close();
    });
}
