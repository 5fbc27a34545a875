// The data exchange on a small dialog of its own: the fixed order of the fields, the stop at
// the first field that fails with its prompt and the focus on it, ranges, and whole numbers
// read the way the platform reads them.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <climits>

#include <gtest/gtest.h>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Win1252.h"

namespace {

// Like the download options: a text, then three numbers each with its range, then a check
// box and a radio group.
class COptionsProbe : public CDialog {
public:
    // The base class is built before the m_ members below get their starting values, so the
    // template has to come from a static function that touches none of them.
    explicit COptionsProbe(IMessageBoxService& boxes) : CDialog(Template(), boxes) {}

    // The starting numbers lie inside the ranges checked in DoDataExchange (5 in 1 to 10, 6 in 1
    // to 100, 3 in 1 to 9), so a test can change one field and know that the failure comes from
    // it.
    std::string m_strDir = "pub";
    int m_iPriority = 5;
    int m_iTries = 6;
    int m_iDownloads = 3;
    int m_bFlag = 1;
    // Zero-based position within the radio group: 1 stands for the second button, control 1012.
    int m_iChoice = 1;
    std::string m_strNotes = "a\r\nb";

    static CDialogTemplate Template() {
        CDialogTemplate t;
        QString error;
        // The three radio buttons stand next to each other and the first carries the group mark;
        // its id, 1011, is the one DoDataExchange passes for the whole group.
        t.Parse(
            "dialog 902 \"Optionen\" 187 146\n"
            "control 1004 edit \"\" 60 10 100 12\n"
            "control 1005 edit \"\" 60 30 40 12\n"
            "control 1006 edit \"\" 60 50 40 12\n"
            "control 1007 edit \"\" 60 70 40 12\n"
            "control 1010 checkbox \"Flag\" 110 30 40 10\n"
            "control 1011 radio \"eins\" 110 50 40 10 group\n"
            "control 1012 radio \"zwei\" 110 60 40 10\n"
            "control 1013 radio \"drei\" 110 70 40 10\n"
            "control 1014 edit \"\" 10 90 160 30 multiline group\n"
            "control 1 button \"OK\" 7 125 50 14 default\n",
            error);
        return t;
    }

protected:
    // The same list of calls serves both directions: UpdateData(false) fills the controls and
    // UpdateData(true) reads them. The order of the calls decides which of several bad fields is
    // reported, so moving a line changes what the tests below see.
    void DoDataExchange(CDataExchange& dx) override {
        dx.Text(1004, m_strDir);
        dx.Text(1007, m_iPriority);
        // The range check is given no control id, yet a failure must put the focus on the edit in
        // question. It therefore stands directly after the Text call of its own member.
        dx.MinMaxInt(m_iPriority, 1, 10);
        dx.Text(1005, m_iTries);
        dx.MinMaxInt(m_iTries, 1, 100);
        dx.Text(1006, m_iDownloads);
        dx.MinMaxInt(m_iDownloads, 1, 9);
        dx.Check(1010, m_bFlag);
        dx.Radio(1011, m_iChoice);
        dx.Text(1014, m_strNotes);
    }
};

// For the one-line edits only: the notes field 1014 is multiline and so a QPlainTextEdit, which
// has to be set by its own type.
void SetEdit(CDialog& d, int id, const QString& text) {
    d.Item<QLineEdit>(id)->setText(text);
}

}  // namespace

TEST(DataExchangeTest, WritesMembersIntoControlsAndReadsThemBack) {
    CRecordingMessageBoxService boxes;
    COptionsProbe dlg(boxes);
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.Item<QLineEdit>(1004)->text(), QStringLiteral("pub"));
    EXPECT_EQ(dlg.Item<QLineEdit>(1007)->text(), QStringLiteral("5"));
    EXPECT_TRUE(dlg.Item<QCheckBox>(1010)->isChecked());
    EXPECT_TRUE(dlg.Item<QRadioButton>(1012)->isChecked());
    EXPECT_EQ(dlg.Item<QPlainTextEdit>(1014)->toPlainText(), QStringLiteral("a\nb"));

    // Umlauts and the euro sign each take one byte in Windows-1252, so the member is expected to
    // hold FC, DF and 80 instead of UTF-8 sequences.
    SetEdit(dlg, 1004, QStringLiteral("Grüße €"));
    // The leading blank and the plus sign are accepted. 10, 100 and 1 are also the limits of their
    // ranges, which shows that the limits themselves are allowed.
    SetEdit(dlg, 1007, QStringLiteral(" +10"));
    SetEdit(dlg, 1005, QStringLiteral("100"));
    SetEdit(dlg, 1006, QStringLiteral("1"));
    dlg.Item<QCheckBox>(1010)->setChecked(false);
    dlg.Item<QRadioButton>(1013)->setChecked(true);
    // The text ends in a line break, so the read must turn both LFs into CR LF and keep the last
    // one.
    dlg.Item<QPlainTextEdit>(1014)->setPlainText(QStringLiteral("x\ny\n"));
    ASSERT_TRUE(dlg.UpdateData(true));
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, \xDF and the letter e would become a single escape too large for a char.
    EXPECT_EQ(dlg.m_strDir,
              "Gr\xFC\xDF"
              "e \x80");
    EXPECT_EQ(dlg.m_iPriority, 10);
    EXPECT_EQ(dlg.m_iTries, 100);
    EXPECT_EQ(dlg.m_iDownloads, 1);
    EXPECT_EQ(dlg.m_bFlag, 0);
    EXPECT_EQ(dlg.m_iChoice, 2);
    EXPECT_EQ(dlg.m_strNotes, "x\r\ny\r\n");
    EXPECT_TRUE(boxes.Boxes().empty());

    // No radio checked reads as -1, and -1 clears the group.
    dlg.m_iChoice = -1;
    dlg.UpdateData(false);
    EXPECT_FALSE(dlg.Item<QRadioButton>(1013)->isChecked());
    // 7 is no position in a group of three, so finding -1 afterwards proves that the read wrote
    // the member.
    dlg.m_iChoice = 7;
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_iChoice, -1);
}

TEST(DataExchangeTest, StopsAtTheFirstFailingFieldInExchangeOrder) {
    struct Case {
        const char* name;
        QString priority, tries, downloads;
        int failedId;
        std::string prompt;
    };
    // In the second case 11 breaks the range 1 to 10 before the y in 1005 is read at all. In the
    // third, 10 passes and 0 breaks the range 1 to 100, so the x in 1006 is never reached.
    const Case cases[] = {
        // Priority comes before tries in the exchange, although it sits below on screen.
        {"two bad numbers", QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("1"), 1007,
         "Bitte geben Sie eine ganze Zahl ein."},
        {"range before a later bad number", QStringLiteral("11"), QStringLiteral("y"),
         QStringLiteral("1"), 1007, "Bitte geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
        {"second field out of range", QStringLiteral("10"), QStringLiteral("0"),
         QStringLiteral("x"), 1005, "Bitte geben Sie eine ganze Zahl zwischen 1 und 100 ein."},
        {"last field", QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("10"), 1006,
         "Bitte geben Sie eine ganze Zahl zwischen 1 und 9 ein."},
        {"empty field", QStringLiteral("1"), QStringLiteral(""), QStringLiteral("1"), 1005,
         "Bitte geben Sie eine ganze Zahl ein."},
    };
    for (const Case& c : cases) {
        CRecordingMessageBoxService boxes;
        COptionsProbe dlg(boxes);
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        dlg.UpdateData(false);
        // The directory is exchanged before the numbers and the check box after them. Changing
        // both lets the end of the loop tell how far the exchange got.
        SetEdit(dlg, 1004, QStringLiteral("neu"));
        SetEdit(dlg, 1007, c.priority);
        SetEdit(dlg, 1005, c.tries);
        SetEdit(dlg, 1006, c.downloads);
        dlg.Item<QCheckBox>(1010)->setChecked(false);
        EXPECT_FALSE(dlg.UpdateData(true)) << c.name;
        // One box even where two fields are bad: nothing after the first failure may prompt again.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].m_strText, c.prompt) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].m_strTitle, "Kavex Client") << c.name;
        EXPECT_EQ(boxes.Boxes()[0].m_uType, MB_OK | MB_ICONEXCLAMATION) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].m_pOwner, &dlg) << c.name;
        // QWidget::focusWidget() names the child that setFocus was last called on, even if the
        // window is not active, so the check does not depend on a window manager.
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.failedId)) << c.name;
        // Fields before the failing one were taken over, those after it were not.
        EXPECT_EQ(dlg.m_strDir, "neu") << c.name;
        // The box was unchecked above, so a read that went on past the failure would have left 0
        // here.
        EXPECT_EQ(dlg.m_bFlag, 1) << c.name;
    }
}

TEST(DataExchangeTest, OkStaysOpenUntilEveryFieldPasses) {
    CRecordingMessageBoxService boxes;
    COptionsProbe dlg(boxes);
    int result = 0;
    // Queued before DoModal, which does not return until the dialog ends; the timer fires inside
    // its loop. Only 1006 is set here, so the other edits must already hold their members' values,
    // as an empty number would not pass.
    QTimer::singleShot(0, &dlg, [&] {
        SetEdit(dlg, 1006, QStringLiteral("12"));
        // click() runs the handler before it returns, so the refusal of 12 (above 9) can be
        // checked on the next lines.
        dlg.Item<QPushButton>(1)->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        SetEdit(dlg, 1006, QStringLiteral("9"));
        dlg.Item<QPushButton>(1)->click();
    });
    result = dlg.DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_iDownloads, 9);
}

TEST(DataExchangeTest, RefusesACharacterThatTheTextCannotHold) {
    CRecordingMessageBoxService boxes;
    COptionsProbe dlg(boxes);
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    SetEdit(dlg, 1004, QStringLiteral("Łódź"));
    EXPECT_FALSE(dlg.UpdateData(true));
    // The member keeps its old text; no version with a replacement character is stored.
    EXPECT_EQ(dlg.m_strDir, "pub");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].m_strText.find("U+0141"), std::string::npos);
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(1004));
}

TEST(DataExchangeTest, WholeNumbersReadAsThePlatformReadsThem) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Blanks, one sign and zeros may lead the digits, but nothing may follow them, not even a
    // blank. One step beyond INT_MAX or INT_MIN is refused instead of wrapped or clamped.
    const Case cases[] = {
        {"42", true, 42},
        {"  42", true, 42},
        {"\t-7", true, -7},
        {"+5", true, 5},
        {"007", true, 7},
        {"-0", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"- 1", false, 0},
        {"12 ", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"١٢", false, 0},  // Arabic-Indic digits
    };
    for (const Case& c : cases) {
        // No row expects -99, so it shows whether ParseInt wrote its output; after a refusal it
        // must still be there.
        int value = -99;
        EXPECT_EQ(CDataExchange::ParseInt(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -99) << c.text;
        }
    }
}
