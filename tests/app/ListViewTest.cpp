// The list's view and its editing in the window: the filter line and the status choice over
// a table of links (case, URL or file name, counts, a state change while filtered), the sort
// by each column and back with links.dat and the batch order unchanged, removing one, several
// and all links (and a journal that holds the removal when the program is killed before the
// next full save), copying URLs past the clipboard capture, dropping text and a link file,
// Escape and Enter in the filter line, and the names the desktop's accessibility reads.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "WindowFixture.h"
#include "app/LinkListModel.h"
#include "model/JournalFile.h"
#include "platform/ListCtrl.h"
#include "platform/Win1252.h"
#include "tests/support/MainWindowHelpers.h"

namespace {

// Ids with which w.Item<T>() fetches a control: 1101 is read as the filter QLineEdit, 1102 as the
// status QComboBox and 1103 as the QLabel with the counts.
enum : int { kFilter = 1101, kChoice = 1102, kCounts = 1103, kNotice = 1106 };

// Six links: URL, state word, error text, size.
CLinkArray TableLinks() {
    // The rows are chosen so that status word and error text together decide the state. "finished"
    // counts as fertig with "no error" (gamma) but as Fehler with "timeout" or an empty text
    // (delta, Zeta), while "local" with an empty error stays lokal and "reget" counts as läuft
    // beside "downloading". That gives lokal 1, läuft 2, fertig 1, Fehler 2. The two sizes of 5000
    // are there for the sort's tie.
    const struct {
        const char* url;
        const char* status;
        const char* error;
        int size;
    } rows[] = {
        {"http://Mirror.example/pub/Alpha.ZIP", "local", "", 0},
        {"http://mirror.example/pub/beta.iso", "downloading", "no error", 5000},
        {"ftp://files.example/gamma.zip", "finished", "no error", 1200},
        {"http://files.example/delta.pdf", "finished", "timeout", 30},
        {"http://other.example/zip/epsilon.txt", "reget", "no error", 700},
        {"http://other.example/x/Zeta.tar", "finished", "", 5000},
    };
    CLinkArray links;
    for (const auto& r : rows) {
        links.push_back(std::make_unique<CLink>(r.url, 7, r.size, r.status));
        // The constructor call takes no error text, so it is set on the link afterwards.
        links.back()->SetError(r.error);
        links.back()->SetOptions("/dl", 6, 3, 5);
        // The link is already in the array here, so size() - 1 is its own index. The tests later
        // compare m_iListID with the index to see that the list keeps its numbering.
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    return links;
}

// Helpers that drive the controls and read the view as a user sees it. They hold no state and take
// the window as an argument; a test sets the query with Choose() and Type() and then reads the
// result with Shown().
class ListViewTest : public WindowTest {
protected:
    // The file names of the rows shown, once the query is in place.
    static std::string Shown(CMainDialog& w) {
        // The rows may still be computing when a change of filter, choice or sort returns. Reading
        // before Computing() is false could give the rows of the previous query.
        EXPECT_TRUE(WaitFor([&] { return !w.ListModel().Computing(); }));
        std::string names;
        for (int r = 0; r < w.m_listCtrl->model()->rowCount(); ++r) {
            // A blank follows every name, the last one too, so expected strings end in a blank and
            // a view without rows gives "".
            names += Cell(w, r, 0).toStdString() + " ";
        }
        return names;
    }
    static std::string CountsText(CMainDialog& w) {
        return w.Item<QLabel>(kCounts)->text().toStdString();
    }
    // Replaces the filter text by single key presses, so the line edit handles it as typed input.
    // An empty text just clears the line.
    static void Type(CMainDialog& w, const QString& text) {
        auto* filter = w.Item<QLineEdit>(kFilter);
        filter->setFocus();
        filter->clear();
        for (const QChar c : text) {
            // The key code is 0 because the line edit inserts the event's text, not its code. Any
            // character can be typed this way without a key mapping.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(filter, &press);
        }
    }
    // The index follows the order of the entries: 0 Alle, 1 Lokal, 2 Läuft, 3 Fertig, 4 Fehler.
    // Setting the index that already stands changes nothing in the combo box.
    static void Choose(CMainDialog& w, int index) {
        w.Item<QComboBox>(kChoice)->setCurrentIndex(index);
    }
    // The numbers are rows of the view as it is sorted and filtered now, not indexes into m_links.
    // The old selection is dropped first, since Select by itself would add to it.
    static void SelectRows(CMainDialog& w, std::initializer_list<int> rows) {
        w.m_listCtrl->clearSelection();
        for (const int r : rows) {
            w.m_listCtrl->selectionModel()->select(
                w.m_listCtrl->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Sends one press straight to the widget, which handles it before sendEvent() returns. It does
    // not go through Qt's shortcut handling, so a real shortcut such as Ctrl+F needs
    // QTest::keyClick instead.
    static void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &press);
    }
};

TEST_F(ListViewTest, FilterAndStatusChoicePickTheRowsAndTheCountsSayHowMany) {
    Write("links.dat", LinksBytes(TableLinks()));
    Run([&](CMainDialog& w) {
        EXPECT_EQ(CountsText(w), "6 Links – lokal 1, läuft 2, fertig 1, Fehler 2");
        const QStringList choices = {"Alle (6)", "Lokal (1)", "Läuft (2)", "Fertig (1)",
                                     "Fehler (2)"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Item<QComboBox>(kChoice)->itemText(i), choices[i]);
        // Text and choice must both match: "files" occurs in the URLs of gamma and delta, but with
        // choice 3 delta drops out because its timeout makes it an error. The cases run in one
        // window, so each query also has to replace the one before it.
        const struct {
            const char* text;
            int choice;
            const char* rows;
        } cases[] = {
            {"zip", 0, "Alpha.ZIP gamma.zip epsilon.txt "},  // "zip" in a URL's folder too
            {"ZIP", 0, "Alpha.ZIP gamma.zip epsilon.txt "},
            {"MIRROR.", 0, "Alpha.ZIP beta.iso "},
            {"zeta.TAR", 0, "Zeta.tar "},
            {"", 4, "delta.pdf Zeta.tar "},
            {"", 2, "beta.iso epsilon.txt "},
            {"files", 3, "gamma.zip "},
            {"nothing", 0, ""},
            {"", 0, "Alpha.ZIP beta.iso gamma.zip delta.pdf epsilon.txt Zeta.tar "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " / " << c.choice);
            Choose(w, c.choice);
            Type(w, QString::fromUtf8(c.text));
            EXPECT_EQ(Shown(w), c.rows);
        }
        Choose(w, 3);
        Type(w, "");
        EXPECT_EQ(Shown(w), "gamma.zip ");
        // The first number is the rows shown, here gamma alone. The numbers by state still cover
        // the whole list, so they do not shrink with the filter.
        EXPECT_EQ(CountsText(w), "1 von 6 Links – lokal 1, läuft 2, fertig 1, Fehler 2");

        // A link that finishes while "Läuft" stands leaves it, and the counts follow.
        Choose(w, 2);
        EXPECT_EQ(Shown(w), "beta.iso epsilon.txt ");
        // SetState() changes the link and UpdateListEntry() reports it to the view. Beta goes from
        // läuft to fertig, so läuft falls from 2 to 1 and fertig rises from 1 to 2, with epsilon
        // left as the one row shown.
        w.m_links[1]->SetState(7, 5000, "finished", "no error");
        w.UpdateListEntry(w.m_links[1].get());
        EXPECT_TRUE(WaitFor([&] { return w.m_listCtrl->model()->rowCount() == 1; }));
        EXPECT_EQ(Shown(w), "epsilon.txt ");
        // The label is waited for separately, as the new row count does not show that the text has
        // been renewed too.
        EXPECT_TRUE(WaitFor([&] {
            return CountsText(w) == "1 von 6 Links – lokal 1, läuft 1, fertig 2, Fehler 2";
        })) << CountsText(w);
        // A new link in the list shows where the filter lets it.
        Choose(w, 1);
        // The filter text is empty at this point, so the choice "Lokal" alone decides, and a link
        // just added is local.
        w.AddLink("http://neu.example/eta.zip");
        EXPECT_EQ(Shown(w), "Alpha.ZIP eta.zip ");
        w.close();
    });
}

TEST_F(ListViewTest, SortingByEachColumnIsTheViewsOnly) {
    const std::string stored = LinksBytes(TableLinks());
    Write("links.dat", stored);
    Run([&](CMainDialog& w) {
        // Equal values keep the list's order in both directions: beta stands before Zeta at size
        // 5000 ascending and descending. A descending sort is therefore not the ascending one
        // reversed. Names compare without regard to case, or Zeta would come before beta.
        const struct {
            int column;
            const char* ascending;
            const char* descending;
        } cases[] = {
            {0, "Alpha.ZIP beta.iso delta.pdf epsilon.txt gamma.zip Zeta.tar ",
             "Zeta.tar gamma.zip epsilon.txt delta.pdf beta.iso Alpha.ZIP "},
            {1, "Alpha.ZIP delta.pdf epsilon.txt gamma.zip beta.iso Zeta.tar ",
             "beta.iso Zeta.tar gamma.zip epsilon.txt delta.pdf Alpha.ZIP "},
            {2, "beta.iso gamma.zip delta.pdf Zeta.tar Alpha.ZIP epsilon.txt ",
             "epsilon.txt Alpha.ZIP gamma.zip delta.pdf Zeta.tar beta.iso "},
            {3, "Alpha.ZIP Zeta.tar beta.iso gamma.zip epsilon.txt delta.pdf ",
             "delta.pdf beta.iso gamma.zip epsilon.txt Alpha.ZIP Zeta.tar "},
        };
        QHeaderView* header = w.m_listCtrl->horizontalHeader();
        const std::string own = "Alpha.ZIP beta.iso gamma.zip delta.pdf epsilon.txt Zeta.tar ";
        // Three clicks on one column make a full round: ascending, descending, then unsorted with
        // the indicator hidden. Each column thus starts from the list's own order.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.column);
            w.OnHeaderClicked(c.column);
            EXPECT_EQ(Shown(w), c.ascending);
            EXPECT_TRUE(header->isSortIndicatorShown());
            EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
            w.OnHeaderClicked(c.column);
            EXPECT_EQ(Shown(w), c.descending);
            EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
            w.OnHeaderClicked(c.column);
            EXPECT_EQ(Shown(w), own);
            EXPECT_FALSE(header->isSortIndicatorShown());
        }
        // Sorted by size, a link whose size changes moves to its place; the list keeps its
        // order, and so does what the stores write.
        w.OnHeaderClicked(1);
        EXPECT_EQ(Shown(w), cases[1].ascending);
        // Alpha grows from 0 to 999999 and has to move from the first row to the last, behind the
        // two links of 5000.
        w.m_links[0]->SetState(9, 999999, "downloading", "no error");
        w.UpdateListEntry(w.m_links[0].get());
        // The move follows the update with a delay. Row 5 held Zeta before, so Alpha's name there
        // shows that the new order is in place.
        EXPECT_TRUE(WaitFor([&] { return Cell(w, 5, 0) == "Alpha.ZIP"; }));
        EXPECT_EQ(Shown(w), "delta.pdf epsilon.txt gamma.zip beta.iso Zeta.tar Alpha.ZIP ");
        for (std::size_t i = 0; i < w.m_links.size(); ++i) {
            EXPECT_EQ(w.m_links[i]->m_iListID, static_cast<int>(i));
        }
        // The view's first row is delta now, while index 0 of m_links still holds Alpha.
        EXPECT_EQ(w.m_links[0]->GetFileName(), "Alpha.ZIP");
        // The export goes by the list too.
        EXPECT_EQ(
            ExportBytes(w.m_links, EExportSelection::kAll, EExportFormat::kLinkFile).substr(0, 36),
            "http://Mirror.example/pub/Alpha.ZIP\r");
        w.close();
    });
    CLinkArray saved;
    ASSERT_TRUE(LinksFromBytes(Read("links.dat"), saved).Complete());
    // The stored bytes must equal the original table with the one state change applied. Comparing
    // whole byte strings covers the order of the links as well as their fields.
    CLinkArray expected = TableLinks();
    expected[0]->SetState(9, 999999, "downloading", "no error");
    EXPECT_EQ(LinksBytes(saved), LinksBytes(expected));
}

TEST_F(ListViewTest, RemovingOneSeveralAndAllLinks) {
    Write("links.dat", LinksBytes(TableLinks()));
    Run([&](CMainDialog& w) {
        // One: no question. Del in the list.
        SelectRows(w, {1});
        // The row removed is beta. An empty list of boxes afterwards shows that a single link goes
        // without a question.
        Key(w.m_listCtrl, Qt::Key_Delete);
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_EQ(Shown(w), "Alpha.ZIP gamma.zip delta.pdf epsilon.txt Zeta.tar ");
        EXPECT_EQ(Win1252::ToQString(w.NoticeText()).toStdString(),
                  "1 Link aus der Liste entfernt.");
        // Gamma moved up from row 2 into the gap at row 1, so pressing Del again would continue
        // from there.
        EXPECT_EQ(w.m_listCtrl->currentIndex().row(), 1) << "the next link is current";
        // Several, in a sorted view: the question names the number; No keeps them.
        w.OnHeaderClicked(0);
        EXPECT_EQ(Shown(w), "Alpha.ZIP delta.pdf epsilon.txt gamma.zip Zeta.tar ");
        // In the view sorted by name, rows 0 and 3 are Alpha and gamma, which are indexes 0 and 1
        // in m_links. Taking the view's rows as list indexes would remove epsilon instead of
        // gamma.
        SelectRows(w, {0, 3});
        // The answer is set before the call because the question is asked and answered inside
        // OnRemoveSelected().
        m_boxes.Answer(IDNO);
        w.OnRemoveSelected();
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(Win1252::ToQString(m_boxes.Boxes()[0].m_strText).toStdString(),
                  "Sollen die 2 ausgewählten Links aus der Liste entfernt werden?\nAuf dem "
                  "Server bleiben ihre Aufträge bestehen.");
        EXPECT_EQ(w.m_links.size(), 5u);
        m_boxes.Answer(IDYES);
        // The selection outlives the No, so the same two links are asked about again without
        // selecting them anew.
        w.OnRemoveSelected();
        EXPECT_EQ(Shown(w), "delta.pdf epsilon.txt Zeta.tar ");
        // The remaining links are renumbered without gaps: delta, epsilon and Zeta were 3, 4 and 5
        // and are now 0, 1 and 2.
        for (std::size_t i = 0; i < w.m_links.size(); ++i) {
            EXPECT_EQ(w.m_links[i]->m_iListID, static_cast<int>(i));
        }
        EXPECT_EQ(w.m_links[0]->GetFileName(), "delta.pdf");
        EXPECT_EQ(CountsText(w), "3 Links – lokal 0, läuft 1, fertig 0, Fehler 2");
        // The changes are in the journal now; a kill here keeps them.
        const std::string journal = JoinPath(Dir(), kJournalFileName);
        // The journal is written some time after the change, so its file is polled until it has
        // grown.
        EXPECT_TRUE(WaitFor([&] { return Read("links.dat.journal").size() > 32; }));
        CLinkArray replayed;
        // Recovery takes two steps in this order: links.dat fills the array, then the journal is
        // replayed over it, using the result of the first load. The outcome must equal the list in
        // the running window.
        const CLoadResult base = LoadLinks(JoinPath(Dir(), kLinksFileName), replayed);
        const CJournalFile::CLoad load = CJournalFile::Load(journal, base, replayed);
        EXPECT_EQ(load.m_eState, CJournalFile::CLoad::kReplayed);
        EXPECT_EQ(LinksBytes(replayed), LinksBytes(w.m_links));
        // All of them, through Ctrl+A and Del.
        w.m_listCtrl->setFocus();
        Key(w.m_listCtrl, Qt::Key_A, Qt::ControlModifier);
        // Three links are still selected by Ctrl+A, more than one, so Del asks and needs this Yes.
        m_boxes.Answer(IDYES);
        Key(w.m_listCtrl, Qt::Key_Delete);
        EXPECT_TRUE(w.m_links.empty());
        EXPECT_EQ(w.m_listCtrl->model()->rowCount(), 0);
        w.close();
    });
    // An empty list is stored as two zero bytes. The length has to be given, because a string
    // built from the literal alone would end at the first zero.
    EXPECT_EQ(Read("links.dat"), std::string("\0\0", 2));
}

TEST_F(ListViewTest, RemovingTheFinishedLinks) {
    Write("links.dat", LinksBytes(TableLinks()));
    Run([&](CMainDialog& w) {
        // Gamma alone counts as finished. Delta and Zeta carry the same status word but count as
        // errors, so they stay.
        w.OnRemoveFinished();  // one: no question
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_EQ(Shown(w), "Alpha.ZIP beta.iso delta.pdf epsilon.txt Zeta.tar ");
        // With no finished link left, the call changes nothing and says so in the notice.
        w.OnRemoveFinished();
        EXPECT_EQ(Win1252::ToQString(w.NoticeText()).toStdString(),
                  "Die Liste hat keine fertigen Links.");
        w.close();
    });
}

TEST_F(ListViewTest, CopiedUrlsAreNotTakenInByTheCapture) {
    Write("links.dat", LinksBytes(TableLinks()));
    Run([&](CMainDialog& w) {
        // Switches the clipboard capture on; the checks below mean something just while it runs.
        w.Item<QCheckBox>(1018)->click();
        SelectRows(w, {0, 2});
        Key(w.m_listCtrl, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  "http://Mirror.example/pub/Alpha.ZIP\nftp://files.example/gamma.zip");
        EXPECT_EQ(Win1252::ToQString(w.NoticeText()).toStdString(),
                  "2 URLs in die Zwischenablage kopiert.");
        // That nothing happens cannot be waited for with a condition, so the capture gets a fixed
        // time in which it could have taken the URLs.
        RunFor(800);
        EXPECT_EQ(w.m_links.size(), 6u) << "the client's own copy became a link";
        // One URL, from the menu's command: the same.
        SelectRows(w, {3});
        w.OnCopyUrls();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://files.example/delta.pdf");
        RunFor(800);
        EXPECT_EQ(w.m_links.size(), 6u);
        // A copy of the user's own still comes in.
        QGuiApplication::clipboard()->setText("http://user.example/own.zip");
        // This is the counter-check: the capture is still running, so the unchanged count of 6
        // above came from recognising the client's own copy.
        EXPECT_TRUE(WaitFor([&] { return w.m_links.size() == 7u; }));
        w.close();
    });
}

TEST_F(ListViewTest, DroppedTextAndLinkFilesBecomeLinks) {
    Run([&](CMainDialog& w) {
        // Text from an editor, sent as a real drop on the list.
        QMimeData text;
        // Three lines become links: eins.zip, the one with FTP in capitals, and drei. Three are
        // refused: the plain words, the https address and the URL with a leading blank. The empty
        // line counts as neither, hence "3 Zeilen" in the notice.
        text.setText(QString::fromUtf8(
            "http://a.example/eins.zip\r\nkein Link\n\nFTP://b.example/zwei\nhttps://c.example/"
            "nein\n http://d.example/blank\nhttp://e.example/drei"));
        QWidget* viewport = w.m_listCtrl->viewport();
        const QPoint at = viewport->rect().center();
        // A drop is preceded by an enter event, and the list has to accept that for a desktop to
        // deliver the drop. Both go to the viewport, the widget under the mouse.
        QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        ASSERT_EQ(w.m_links.size(), 3u);
        EXPECT_EQ(w.m_links[0]->URL(), "http://a.example/eins.zip");
        EXPECT_EQ(w.m_links[1]->URL(), "FTP://b.example/zwei");
        EXPECT_EQ(w.m_links[2]->URL(), "http://e.example/drei");
        EXPECT_EQ(w.m_links[2]->Status(), "local");
        EXPECT_EQ(Win1252::ToQString(w.NoticeText()).toStdString(),
                  "3 Links hinzugefügt; 3 Zeilen waren keine URLs.");

        // A browser's link and a link file from a file manager in one drop.
        Write("liste.txt", "http://f.example/vier\r\nftp://g.example/fuenf\r\n");
        QMimeData urls;
        urls.setUrls(
            {QUrl("http://h.example/a%20b.zip"), QUrl::fromLocalFile(PathOf("liste.txt"))});
        // Importing the link file asks a question; with Yes its links get the file's name as their
        // download directory.
        m_boxes.Answer(IDYES);
        w.OnListDrop(urls);
        ASSERT_EQ(w.m_links.size(), 6u);
        // The escaped blank must stay "%20", since a decoded URL would contain a real blank. The
        // links follow the order of the drop: the browser's link first, then the lines of the
        // file.
        EXPECT_EQ(w.m_links[3]->URL(), "http://h.example/a%20b.zip");
        EXPECT_EQ(w.m_links[4]->URL(), "http://f.example/vier");
        EXPECT_EQ(w.m_links[4]->DownloadDir(), "liste.txt") << "the import's question";
        EXPECT_EQ(w.m_links[5]->URL(), "ftp://g.example/fuenf");
        // One box in total: neither the dropped text nor the browser's link asked anything.
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].m_strTitle, "Frage");

        // Pasted into the list.
        QGuiApplication::clipboard()->setText("http://p.example/x\nnichts");
        Key(w.m_listCtrl, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(w.m_links.size(), 7u);
        EXPECT_EQ(Win1252::ToQString(w.NoticeText()).toStdString(),
                  "1 Link hinzugefügt; 1 Zeile war keine URL.");
        w.close();
    });
}

TEST_F(ListViewTest, EscapeAndEnterInTheFilterLineStayThere) {
    Write("links.dat", LinksBytes(TableLinks()));
    // Lives outside the lambda so that the result can be checked after Run() has returned.
    bool ended = false;
    Run([&](CMainDialog& w) {
        auto* filter = w.Item<QLineEdit>(kFilter);
        w.activateWindow();
        // Qt matches a shortcut against the active window, so Ctrl+F would be lost if it were sent
        // before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.m_listCtrl->setFocus();
        QTest::keyClick(w.m_listCtrl, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(filter->hasFocus()) << "Ctrl+F puts the cursor in the filter line";
        Type(w, "beta");
        EXPECT_EQ(Shown(w), "beta.iso ");
        // Return and the keypad's Enter are different key codes, so both are tried. A key press
        // the line edit left unhandled would travel on to its parent widgets.
        Key(filter, Qt::Key_Return);
        Key(filter, Qt::Key_Enter, Qt::KeypadModifier);
        RunFor(50);
        EXPECT_TRUE(w.isVisible()) << "Enter in the filter line ended the window";
        filter->setFocus();
        // The first Escape empties the line and brings all rows back; the second meets an empty
        // line and must be held there as well.
        Key(filter, Qt::Key_Escape);
        EXPECT_EQ(filter->text(), "");
        EXPECT_EQ(Shown(w), "Alpha.ZIP beta.iso gamma.zip delta.pdf epsilon.txt Zeta.tar ");
        Key(filter, Qt::Key_Escape);  // empty now: still nothing ends
        RunFor(50);
        EXPECT_TRUE(w.isVisible()) << "Escape in the filter line ended the window";
        // Elsewhere Escape keeps its meaning: it ends the window.
        w.m_listCtrl->setFocus();
        Key(w.m_listCtrl, Qt::Key_Escape);
        // Escape ends the window here, so this test has no w.close() of its own.
        ended = WaitFor([&] { return !w.isVisible(); });
    });
    EXPECT_TRUE(ended);
}

TEST_F(ListViewTest, TheNewControlsAreReachableUnderTheirVisibleTexts) {
    Run([&](CMainDialog& w) {
        // Gives an empty name for a widget without an accessible interface, so the comparison
        // fails instead of dereferencing null.
        auto name = [](QWidget* widget) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
            return a == nullptr ? QString() : a->text(QAccessible::Name);
        };
        EXPECT_EQ(name(w.Item<QLineEdit>(kFilter)), "Filter:");
        // A choice is named by its entry on this desktop, and labelled by "Status:".
        QAccessibleInterface* choice =
            QAccessible::queryAccessibleInterface(w.Item<QComboBox>(kChoice));
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->text(QAccessible::Name), "Alle (0)");
        QStringList labels;
        // Each relation is a pair of the related interface and the kind of relation; first is the
        // label that names the choice.
        for (const auto& relation : choice->relations(QAccessible::Label)) {
            labels << relation.first->text(QAccessible::Name);
        }
        EXPECT_EQ(labels, QStringList{"Status:"});
        EXPECT_EQ(name(w.Item<QLabel>(kCounts)), "0 Links – lokal 0, läuft 0, fertig 0, Fehler 0");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.m_listCtrl);
        ASSERT_NE(list, nullptr);
        QStringList headings;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            // The table's children can be cells as well as headers, so the role picks out the
            // column headings.
            if (child != nullptr && child->role() == QAccessible::ColumnHeader) {
                headings << child->text(QAccessible::Name);
            }
        }
        EXPECT_EQ(headings, (QStringList{"F I L E", "Size", "Status", "Error"}));
        w.close();
    });
}

}  // namespace
