// The dialog base: layout in dialog units, controls by id, and the ways a dialog ends
// (OK, Cancel, Enter, Escape, the close box) in modal and modeless use.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <map>

#include <gtest/gtest.h>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/ListCtrl.h"
#include "platform/RecordingMessageBoxService.h"

namespace {

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function with a
// result. A template that does not parse fails the test with the parser's message, and the helper
// still returns.
CDialogTemplate Parse(const char* text) {
    CDialogTemplate t;
    QString error;
    EXPECT_TRUE(t.Parse(text, error)) << error.toStdString();
    return t;
}

// Several tests count on details here: 1001 sits at 4, 8 and is 40 units wide, 1008 starts
// disabled, control 1 is the default button, and the radios 1005 and 1006 form one group.
const char* const kSmall =
    "dialog 900 \"Probe\" 200 100\n"
    "control 1001 edit \"eins\" 4 8 40 12\n"
    "control 1002 edit \"\" 4 24 40 12 password\n"
    "control 1003 edit \"\" 4 40 80 30 multiline readonly\n"
    "control 1004 checkbox \"Haken\" 100 8 40 10\n"
    "control 1005 radio \"A\" 100 20 40 10 group\n"
    "control 1006 radio \"B\" 100 30 40 10\n"
    "control -1 groupbox \"Rahmen\" 96 2 100 60\n"
    "control 1007 listview \"\" 4 72 100 20 border\n"
    "control 1008 button \"Mehr\" 120 70 30 14 disabled\n"
    "control 1 button \"OK\" 150 80 40 14 default group\n"
    "control 2 button \"Abbrechen\" 100 80 40 14\n";

}  // namespace

TEST(DialogTest, BuildsEveryControlKindWithItsStyleAndFindsItById) {
    CRecordingMessageBoxService boxes;
    CDialog dlg(Parse(kSmall), boxes);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Probe"));
    ASSERT_NE(dlg.Item<QLineEdit>(1001), nullptr);
    EXPECT_EQ(dlg.Item<QLineEdit>(1001)->text(), QStringLiteral("eins"));
    EXPECT_EQ(dlg.Item<QLineEdit>(1002)->echoMode(), QLineEdit::Password);
    ASSERT_NE(dlg.Item<QPlainTextEdit>(1003), nullptr);
    EXPECT_TRUE(dlg.Item<QPlainTextEdit>(1003)->isReadOnly());
    EXPECT_NE(dlg.Item<QCheckBox>(1004), nullptr);
    EXPECT_NE(dlg.Item<QRadioButton>(1005), nullptr);
    EXPECT_NE(dlg.Item<CListCtrl>(1007), nullptr);
    EXPECT_FALSE(dlg.Item<QPushButton>(1008)->isEnabled());
    EXPECT_TRUE(dlg.Item<QPushButton>(1)->isDefault());
    EXPECT_FALSE(dlg.Item<QPushButton>(2)->isDefault());
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
    // The group is looked up by the id of its first radio button, the one marked group in the
    // template.
    ASSERT_NE(dlg.RadioGroup(1005), nullptr);
    EXPECT_EQ(dlg.RadioGroup(1005)->buttons().size(), 2);
    // The frame has the id -1, which does not single out a control, so it is found by its type.
    EXPECT_EQ(dlg.findChildren<QGroupBox*>().size(), 1);
    // A dialog cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
}

TEST(DialogTest, DialogUnitsFollowTheFontSoLayoutsKeepTheirProportions) {
    CRecordingMessageBoxService boxes;
    for (int points : {9, 18}) {
        CDialog dlg(Parse(kSmall), boxes);
        QFont font = QApplication::font();
        font.setPointSize(points);
        // The font has to be set before Create, which converts the template's units to pixels with
        // it.
        dlg.setFont(font);
        ASSERT_TRUE(dlg.Create());
        const QSize base = CDialog::BaseUnits(font);
        ASSERT_GT(base.width(), 0);
        // 4 horizontal units are one average character, 8 vertical ones a line.
        EXPECT_EQ(dlg.GetDlgItem(1001)->geometry().topLeft(), QPoint(base.width(), base.height()));
        // 200 units at 4 to a character make 50 characters.
        EXPECT_EQ(dlg.width(), 50 * base.width());
        // Adding 4 before dividing by 8 rounds to the nearest pixel: a line height of 15 gives
        // 1504 / 8 = 188, where plain division would cut 187.5 down to 187.
        EXPECT_EQ(dlg.height(), (100 * base.height() + 4) / 8);
        // The edit is 40 units wide: ten characters at any font size.
        EXPECT_EQ(dlg.GetDlgItem(1001)->width(), 10 * base.width());
    }
}

TEST(DialogTest, DefaultFontGivesTheMeasuredBaseUnits) {
    // DejaVu Sans 9 pt at 96 dpi, the font of the offscreen platform and of Xvfb. Its
    // letters average 7 px (the width dialog units use; the font's own average, 6 px, would
    // cut off labels drawn for the narrower Windows font).
    const QFont font = QApplication::font();
    const QFontInfo info(font);
    // The numbers below hold for this one font and size, so on a machine with another default the
    // test is skipped, not failed.
    if (!info.family().contains(QLatin1String("DejaVu")) || info.pointSize() != 9) {
        GTEST_SKIP() << "default font is " << info.family().toStdString();
    }
    EXPECT_EQ(CDialog::BaseUnits(font), QSize(7, 14));
}

namespace {

// Counts how the dialog ends.
class CProbeDialog : public CDialog {
public:
    using CDialog::CDialog;
    int oks = 0, cancels = 0, closes = 0;

protected:
    void OnOK() override {
        // Each override counts first and then calls the base, so the dialog still ends in the
        // normal way and the counters show which handlers took part.
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
    // The base handler passes the close on to OnCancel, so the close box raises both counters,
    // while Escape raises only cancels.
    void OnClose() override {
        ++closes;
        CDialog::OnClose();
    }
};

// Runs `act` on the dialog once its modal loop runs, and returns DoModal's result.
int RunModal(CDialog& dlg, std::function<void()> act) {
    // The timer has to be set before DoModal, which blocks until the dialog ends. With the dialog
    // as its context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dlg, [act] { act(); });
    return dlg.DoModal();
}

}  // namespace

TEST(DialogTest, EndsModalRunsAsOkOrCancel) {
    CRecordingMessageBoxService boxes;
    struct Case {
        const char* name;
        std::function<void(CProbeDialog&)> act;
        // The rows below fill these in this order: DoModal's result, then the expected calls of
        // OnOK, OnCancel and OnClose.
        int result, oks, cancels, closes;
    };
    const Case cases[] = {
        {"OK button", [](CProbeDialog& d) { d.Item<QPushButton>(1)->click(); }, IDOK, 1, 0, 0},
        {"Abbrechen button", [](CProbeDialog& d) { d.Item<QPushButton>(2)->click(); }, IDCANCEL, 0,
         1, 0},
        {"Escape", [](CProbeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL, 0, 1, 0},
        {"close box", [](CProbeDialog& d) { d.close(); }, IDCANCEL, 0, 1, 1},
        {"Enter in an edit presses the default button",
         [](CProbeDialog& d) { QTest::keyClick(d.GetDlgItem(1001), Qt::Key_Return); }, IDOK, 1, 0,
         0},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so the counters start at 0 and no earlier ending carries
        // over.
        CProbeDialog dlg(Parse(kSmall), boxes);
        // The cases need the derived type, which RunModal does not know, so the lambda binds it.
        // Capturing by reference is enough because RunModal returns only after the loop has ended.
        const int result = RunModal(dlg, [&] { c.act(dlg); });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dlg.oks, c.oks) << c.name;
        EXPECT_EQ(dlg.cancels, c.cancels) << c.name;
        EXPECT_EQ(dlg.closes, c.closes) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
}

TEST(DialogTest, EnterWithoutDefaultButtonIsOk) {
    CRecordingMessageBoxService boxes;
    CProbeDialog dlg(Parse("dialog 901 \"Ohne\" 100 50\n"
                           "control 1001 edit \"\" 4 4 40 12\n"
                           "control 1010 button \"Los\" 50 30 40 14\n"),
                     boxes);
    const int result =
        RunModal(dlg, [&] { QTest::keyClick(dlg.GetDlgItem(1001), Qt::Key_Return); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.oks, 1);
}

TEST(DialogTest, CommandHandlersRunForTheirControlAndCanReplaceOk) {
    CRecordingMessageBoxService boxes;
    CProbeDialog dlg(Parse(kSmall), boxes);
    ASSERT_TRUE(dlg.Create());
    int clicks = 0, checks = 0;
    dlg.OnCommand(1008, [&] { ++clicks; });
    dlg.OnCommand(1004, [&] { ++checks; });
    // A handler registered for IDOK takes the place of OnOK, so the base does not end the dialog
    // by itself for that button.
    dlg.OnCommand(IDOK, [&] { ++clicks; });
    // The template disables this button, and click() does nothing on a disabled one.
    dlg.Item<QPushButton>(1008)->setEnabled(true);
    dlg.Item<QPushButton>(1008)->click();
    dlg.Item<QCheckBox>(1004)->click();
    dlg.Item<QPushButton>(1)->click();  // its own handler, not OnOK
    // One click comes from 1008 and one from the OK button's own handler.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(dlg.oks, 0);
}

TEST(DialogTest, ModelessDialogHidesOnCancelAndKeepsItsContents) {
    CRecordingMessageBoxService boxes;
    CDialog dlg(Parse(kSmall), boxes);
    ASSERT_TRUE(dlg.CreateModeless());
    // CreateModeless builds the controls but leaves showing the dialog to the caller.
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    dlg.Item<QLineEdit>(1001)->setText(QStringLiteral("bleibt"));
    // Escape only hides the dialog. The controls live on, so the text typed above is there at the
    // next show without any data exchange.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    EXPECT_EQ(dlg.Item<QLineEdit>(1001)->text(), QStringLiteral("bleibt"));
}

TEST(DialogTest, MissingTemplateFailsToBuild) {
    CRecordingMessageBoxService boxes;
    // The constructor only takes the id; that no such template exists comes out in Create, which
    // leaves the reason in BuildError.
    CDialog dlg(4711, boxes);
    EXPECT_FALSE(dlg.Create());
    EXPECT_FALSE(dlg.BuildError().isEmpty());
    // -1 differs from both IDOK and IDCANCEL, so a caller can tell a dialog that never ran from
    // one the user cancelled.
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(ListCtrlTest, SelectionMarkIsTheRowWhereTheSelectionBegan) {
    CRecordingMessageBoxService boxes;
    CDialog dlg(Parse(kSmall), boxes);
    ASSERT_TRUE(dlg.Create());
    CListCtrl* list = dlg.Item<CListCtrl>(1007);
    dlg.show();
    // At base units of 7 by 14 the template's 20 units give the list a height of 35 pixels, too
    // little for four rows. The clicks below need each row in view.
    list->setGeometry(0, 0, 300, 300);
    // A view does not own its model, so the list is made the parent and deletes the model with
    // itself.
    auto* model = new QStringListModel(QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                   QStringLiteral("c"), QStringLiteral("d")},
                                       list);
    list->setModel(model);
    EXPECT_EQ(list->GetSelectionMark(), -1);
    auto rowPoint = [&](int row) { return list->visualRect(model->index(row, 0)).center(); };
    // An item view receives its mouse events on the viewport, and visualRect gives coordinates of
    // that same viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(1));
    // Shift extends the selection from row 1 to row 3: three rows are selected and the mark stays
    // at 1, not at the row clicked last.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(list->GetSelectionMark(), 1);
    // A click with Ctrl begins anew at its own row, so the mark moves to 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
    EXPECT_EQ(list->GetSelectionMark(), 0);
    // Emptying the list drops the mark.
    model->setStringList({});
    EXPECT_EQ(list->GetSelectionMark(), -1);
}

TEST(DialogTest, OneLineStaticShowsItsWholeTextWithinTheDialog) {
    CRecordingMessageBoxService boxes;
    CDialogTemplate t;
    QString error;
    ASSERT_TRUE(
        t.Parse("dialog 904 \"Statisch\" 200 60\n"
                "control 1017 static \"x\" 7 40 10 8\n"
                "control 1018 static \"zwei Zeilen\" 7 4 10 20\n",
                error));
    CDialog dlg(t, boxes);
    ASSERT_TRUE(dlg.Create());
    auto* line = dlg.Item<QLabel>(1017);
    // Both statics are 10 units wide in the template, so this pixel width serves for the two of
    // them.
    const int templateWidth = dlg.MapDialogRect(QRect(0, 0, 10, 8)).width();
    EXPECT_EQ(line->width(), templateWidth);
    EXPECT_FALSE(line->wordWrap());
    dlg.SetDlgItemText(1017, "Nicht verbunden");
    EXPECT_GE(line->width(), line->sizeHint().width());
    // 500 letters are wider than the dialog, so the label has to stop at its edge. QRect::right()
    // is the last column inside, hence the width minus 1.
    dlg.SetDlgItemText(1017, std::string(500, 'W'));
    EXPECT_EQ(line->geometry().right(), dlg.width() - 1);
    // A taller static wraps inside its rectangle.
    EXPECT_TRUE(dlg.Item<QLabel>(1018)->wordWrap());
    EXPECT_EQ(dlg.Item<QLabel>(1018)->width(), templateWidth);
}

// A thickframe dialog can be resized down to its template's size and maximised; each
// control follows the edges its template ties it to, and a one-line static keeps the room
// its text needs.
TEST(DialogTest, ResizableDialogMovesAndStretchesItsControlsByTheirTemplate) {
    CRecordingMessageBoxService boxes;
    CDialog dlg(Parse("dialog 905 \"Gross\" 200 100\n"
                      "style sysmenu minimizebox maximizebox thickframe\n"
                      "control 1001 edit \"\" 4 4 40 12\n"
                      "control 1002 listview \"\" 4 20 100 60 border growwidth growheight\n"
                      "control 1003 button \"Rechts\" 150 4 40 14 moveright\n"
                      "control 1004 static \"x\" 4 88 10 8 movedown\n"
                      "control 1005 edit \"\" 110 20 80 12 moveright growheight\n"),
                boxes);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The size right after Create is the template's own, and it doubles as the lower limit for
    // resizing.
    const QSize base = dlg.size();
    EXPECT_EQ(dlg.minimumSize(), base);
    EXPECT_GT(dlg.maximumSize().width(), base.width());
    std::map<int, QRect> before;
    // Recorded before the text of 1004 changes, because the longer text widens that label and its
    // template width is needed for comparison.
    for (int id : {1001, 1002, 1003, 1004, 1005}) before[id] = dlg.GetDlgItem(id)->geometry();
    dlg.SetDlgItemText(1004, "Nicht verbunden");
    const int fitted = dlg.Item<QLabel>(1004)->width();
    ASSERT_GT(fitted, before[1004].width());

    // The two amounts differ, so a control that follows the wrong direction cannot pass by chance.
    dlg.resize(base + QSize(60, 40));
    dlg.show();
    // The window system may apply a size late, so the test waits for it before it reads any
    // geometry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.size() == base + QSize(60, 40); }));
    EXPECT_EQ(dlg.GetDlgItem(1001)->geometry(), before[1001]);
    // adjusted() moves only the right and bottom edges, so this is growth by 60 and 40;
    // translated() further down moves the whole rectangle and keeps its size.
    EXPECT_EQ(dlg.GetDlgItem(1002)->geometry(), before[1002].adjusted(0, 0, 60, 40));
    EXPECT_EQ(dlg.GetDlgItem(1003)->geometry(), before[1003].translated(60, 0));
    // Only the corner is compared with the old geometry, since the label is wider by now; its
    // width must stay the fitted one instead of falling back to the template's.
    EXPECT_EQ(dlg.GetDlgItem(1004)->geometry().topLeft(), before[1004].topLeft() + QPoint(0, 40));
    EXPECT_EQ(dlg.Item<QLabel>(1004)->width(), fitted);
    // Both rules apply to one control: it moves 60 to the right with its width unchanged and grows
    // 40 downwards.
    EXPECT_EQ(dlg.GetDlgItem(1005)->geometry(),
              before[1005].translated(60, 0).adjusted(0, 0, 0, 40));
    dlg.hide();
}
