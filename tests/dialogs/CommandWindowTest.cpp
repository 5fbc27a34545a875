// The command window: Get and Send towards the main window, Enter and Escape only hiding it,
// and the incoming pane that records every reply, shown or hidden, however long it grows.
#include "dialogs/CommandWindow.h"

#include "dialogs/CommandWindowHost.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <vector>

namespace {

// Notes what the window asks of the main window, in order.
class CFakeHost : public ICommandWindowHost {
public:
    struct CCall {
        std::string what;  // "AddLink" or "SendToServer"
        int kind = -1;
        std::string text;
        bool operator==(const CCall&) const = default;
    };

    void AddLink(std::string url) override { calls.push_back({"AddLink", -1, std::move(url)}); }
    bool SendToServer(int kind, std::string text) override {
        calls.push_back({"SendToServer", kind, std::move(text)});
        return connected;
    }

    std::vector<CCall> calls;
    bool connected = true;
};

void PrintTo(const CFakeHost::CCall& c, std::ostream* os) {
    *os << c.what << "(" << c.kind << ", \"" << c.text << "\")";
}

class CommandWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.SetMainDialog(&host);
        ASSERT_TRUE(window.CreateHidden()) << window.BuildError().toStdString();
    }

    QLineEdit* Input() { return window.Item<QLineEdit>(CCommandWindow::kIdInput); }
    QPlainTextEdit* Pane(int id) { return window.Item<QPlainTextEdit>(id); }
    QPushButton* Button(int id) { return window.Item<QPushButton>(id); }

    CRecordingMessageBoxService boxes;
    CFakeHost host;
    CCommandWindow window{boxes};
};

TEST_F(CommandWindowTest, IsBuiltHiddenFromItsTemplate) {
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Command - Window"));
    ASSERT_NE(Input(), nullptr);
    for (const int id : {CCommandWindow::kIdOutgoing, CCommandWindow::kIdIncoming}) {
        ASSERT_NE(Pane(id), nullptr) << id;
        EXPECT_TRUE(Pane(id)->isReadOnly()) << id;
        EXPECT_EQ(Pane(id)->lineWrapMode(), QPlainTextEdit::NoWrap) << id;
        EXPECT_TRUE(Pane(id)->toPlainText().isEmpty()) << id;
    }
    ASSERT_NE(Button(CCommandWindow::kIdGet), nullptr);
    ASSERT_NE(Button(CCommandWindow::kIdSend), nullptr);
    EXPECT_EQ(Button(CCommandWindow::kIdGet)->text(), QStringLiteral("&Get"));
    EXPECT_EQ(Button(CCommandWindow::kIdSend)->text(), QStringLiteral("&Send"));
    EXPECT_FALSE(Button(CCommandWindow::kIdGet)->isDefault());
    EXPECT_FALSE(Button(CCommandWindow::kIdSend)->isDefault());
    QStringList groups;
    for (QGroupBox* g : window.findChildren<QGroupBox*>()) groups << g->title();
    groups.sort();
    EXPECT_EQ(groups, (QStringList{"Befehle", "Incoming", "Outgoing:"}));
}

struct CInputCase {
    const char* name;
    QString typed;
    std::string bytes;  // what the main window receives
};

// A failing case names itself by its name, not by its bytes.
void PrintTo(const CInputCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandWindowInput : public CommandWindowTest,
                           public ::testing::WithParamInterface<CInputCase> {};

// Get makes a link of the line exactly as typed, the empty line included, then asks for
// the submission batch; Send passes the line on as one command.
TEST_P(CommandWindowInput, GetAndSendPassTheLineAsItStands) {
    const CInputCase& c = GetParam();
    Input()->setText(c.typed);

    QTest::mouseClick(Button(CCommandWindow::kIdGet), Qt::LeftButton);
    const std::vector<CFakeHost::CCall> afterGet = {{"AddLink", -1, c.bytes},
                                                    {"SendToServer", 1, ""}};
    EXPECT_EQ(host.calls, afterGet);

    host.calls.clear();
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    const std::vector<CFakeHost::CCall> afterSends = {{"SendToServer", 0, c.bytes},
                                                      {"SendToServer", 0, c.bytes}};
    EXPECT_EQ(host.calls, afterSends);

    EXPECT_EQ(Input()->text(), c.typed) << "the line stays for the next Send";
    EXPECT_EQ(window.Input(), c.bytes);
    EXPECT_TRUE(Pane(CCommandWindow::kIdOutgoing)->toPlainText().isEmpty());
    EXPECT_TRUE(window.Outgoing().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandWindowInput,
    ::testing::Values(CInputCase{"Empty", QString(), ""},
                      CInputCase{"Command", QStringLiteral("USERS"), "USERS"},
                      CInputCase{"SpacesAndQuotesKept", QStringLiteral("  GET \"http://h/a b\" 3 "),
                                 "  GET \"http://h/a b\" 3 "},
                      CInputCase{"Windows1252", QStringLiteral("STORE \"Grüße\" 5€"),
                                 "STORE \"Gr\xFC\xDF"
                                 "e\" 5\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character the server's code page cannot carry is refused with the platform's prompt
// instead of being sent changed.
TEST_F(CommandWindowTest, ALineWithACharacterOutsideTheCodePageIsNotSent) {
    Input()->setText(QStringLiteral("GET \"http://h/\u2192\""));
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    QTest::mouseClick(Button(CCommandWindow::kIdGet), Qt::LeftButton);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(CommandWindowTest, NotConnectedTheRequestsAreStillHandedOnWithoutAMessage) {
    host.connected = false;
    Input()->setText(QStringLiteral("VAR"));
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    QTest::mouseClick(Button(CCommandWindow::kIdGet), Qt::LeftButton);
    EXPECT_EQ(host.calls.size(), 3u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Enter in the input line, Escape and the close box hide the window; nothing is sent, and
// the window keeps its texts for the next showing.
TEST_F(CommandWindowTest, EnterEscapeAndCloseOnlyHide) {
    struct CClose {
        const char* name;
        void (*close)(CCommandWindow&, QLineEdit*);
    };
    const CClose ways[] = {
        {"Enter", [](CCommandWindow&, QLineEdit* in) { QTest::keyClick(in, Qt::Key_Return); }},
        {"keypad Enter",
         [](CCommandWindow&, QLineEdit* in) {
             QTest::keyClick(in, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"Escape", [](CCommandWindow&, QLineEdit* in) { QTest::keyClick(in, Qt::Key_Escape); }},
        {"close box", [](CCommandWindow& w, QLineEdit*) { w.close(); }},
    };
    window.AppendIncoming("VERSION 2 1.0");
    for (const CClose& way : ways) {
        SCOPED_TRACE(way.name);
        window.ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(Pane(CCommandWindow::kIdIncoming)->toPlainText(),
                  QStringLiteral("VERSION 2 1.0\n"));
        // After a click on Send the focus comes back to the line: Enter must still not send.
        QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
        host.calls.clear();
        Input()->setFocus();
        QTest::keyClicks(Input(), "USERS");
        way.close(window, Input());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(Input()->text().right(5), QStringLiteral("USERS"));
        EXPECT_EQ(window.Incoming(), "VERSION 2 1.0\r\n");
    }
}

// Replies from before the window was built, and while it is hidden, are all in the pane
// the first time it is shown, in order, each on its own line.
TEST(CommandWindow, RepliesFromBeforeTheFirstShowingAreAllThere) {
    CRecordingMessageBoxService boxes;
    CFakeHost host;
    CCommandWindow window(boxes);
    window.SetMainDialog(&host);
    window.AppendIncoming("LOGIN OK");  // before the window exists
    ASSERT_TRUE(window.CreateHidden());
    window.AppendIncoming("USERS anna \"bob b\"");
    window.AppendIncoming("VAR 1 2 3 4");
    window.AppendIncoming(
        "STATUS 7 \"\" \"\" 100 finished \"Gr\xFC\xDF"
        "e \x80\"");
    window.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pane = window.Item<QPlainTextEdit>(CCommandWindow::kIdIncoming);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("LOGIN OK\nUSERS anna \"bob b\"\nVAR 1 2 3 4\n"
                                                  "STATUS 7 \"\" \"\" 100 finished \"Grüße €\"\n"));
    EXPECT_EQ(window.Incoming(),
              "LOGIN OK\r\nUSERS anna \"bob b\"\r\nVAR 1 2 3 4\r\n"
              "STATUS 7 \"\" \"\" 100 finished \"Gr\xFC\xDF"
              "e \x80\"\r\n");
}

// A reply arriving while the user types must not take the half-typed line away.
TEST_F(CommandWindowTest, ARepliesArrivalKeepsWhatIsBeingTyped) {
    Input()->setText(QStringLiteral("USERS"));
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    Input()->setText(QStringLiteral("STATUS 1"));  // typed, not yet sent
    window.AppendIncoming("USERS anna");
    EXPECT_EQ(Input()->text(), QStringLiteral("STATUS 1"));
}

// The record keeps each reply's bytes as they came, a bare LF or CR included, and taking
// the fields over for a Send does not rewrite it.
TEST_F(CommandWindowTest, TheRecordKeepsRepliesByteForByte) {
    window.AppendIncoming("USERS a\nb");
    window.AppendIncoming("x\ry");
    QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
    EXPECT_EQ(window.Incoming(), "USERS a\nb\r\nx\ry\r\n");
}

// The line at the top of the pane's view.
QString TopLine(QPlainTextEdit* pane) {
    return pane->cursorForPosition(QPoint(2, 2)).block().text();
}

std::string StatusReply(int i) {
    return "STATUS " + std::to_string(i) + " \"\" \"\" 4096 downloading \"no error\" " +
           std::string(60, 'x');
}

std::string ShortReply(int i) {
    return "GET " + std::to_string(i);
}

// A long session: every reply stays, in order; the pane's document holds only a page of
// them, its view does not move as replies arrive, and paging down shows every line in turn
// up to the last.
TEST_F(CommandWindowTest, ALongSessionIsShownPageByPage) {
    window.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit* pane = Pane(CCommandWindow::kIdIncoming);
    const int replies = 100000;
    std::string expected;
    for (int i = 0; i < replies; ++i) {
        window.AppendIncoming(ShortReply(i));
        expected += ShortReply(i) + "\r\n";
    }
    EXPECT_EQ(window.Incoming(), expected);
    EXPECT_FALSE(window.IncomingLog().Dropped());
    EXPECT_LT(pane->blockCount(), replies / 2);
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopLine(pane).toStdString(), ShortReply(0));
    EXPECT_FALSE(pane->document()->isUndoAvailable());

    pane->setFocus();
    const int rows = pane->viewport()->height() / pane->fontMetrics().lineSpacing();
    int line = 0;
    for (int steps = 0; steps < replies; ++steps) {
        QTest::keyClick(pane, Qt::Key_PageDown);
        QCoreApplication::processEvents();  // the page follows the view
        const std::string top = TopLine(pane).toStdString();
        const int shown = std::stoi(top.substr(4));
        ASSERT_EQ(top, ShortReply(shown));
        if (shown == line) break;  // the last view
        ASSERT_GT(shown, line);
        ASSERT_LE(shown - line, rows) << "no line is skipped";
        line = shown;
    }
    EXPECT_GT(line, replies - 2 * rows) << "the steps reach the end";
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(TopLine(pane).toStdString(), ShortReply(0));
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pane->textCursor().block().previous().text().toStdString(), ShortReply(replies - 1));
}

// Past its limit the window keeps the most recent replies, in order, and says at its top
// that older ones were dropped; what it holds does not grow any further.
TEST_F(CommandWindowTest, KeepsTheMostRecentRepliesAndSaysOlderOnesWereDropped) {
    const std::size_t limit = window.IncomingLog().Limit();
    int appended = 0;
    for (std::size_t bytes = 0; bytes < 2 * limit; bytes += StatusReply(appended).size() + 2) {
        window.AppendIncoming(StatusReply(appended++));
    }
    EXPECT_LE(window.IncomingLog().HeldBytes(), limit);
    const std::string text = window.Incoming();
    const std::string note = std::string(CCommandWindow::kDroppedNote) + "\r\n";
    ASSERT_EQ(text.compare(0, note.size(), note), 0);
    // Whole replies from the first kept one to the last, none missing.
    const int first = std::stoi(text.substr(note.size() + 7));
    EXPECT_GT(first, 0);
    std::string kept = note;
    for (int i = first; i < appended; ++i) kept += StatusReply(i) + "\r\n";
    EXPECT_EQ(text, kept);

    window.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit* pane = Pane(CCommandWindow::kIdIncoming);
    EXPECT_EQ(TopLine(pane), Win1252::ToQString(CCommandWindow::kDroppedNote));
    EXPECT_EQ(pane->document()->findBlockByNumber(1).text().toStdString(), StatusReply(first));
}

// A reply larger than the whole limit keeps its end after the note, and the replies after
// it come in as usual.
TEST_F(CommandWindowTest, AReplyLargerThanTheLimitKeepsItsEnd) {
    window.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.AppendIncoming("VERSION 2 1.0");
    const std::size_t limit = window.IncomingLog().Limit();
    window.AppendIncoming(std::string(limit + 4096, 'z') + "ENDE");
    window.AppendIncoming("BYE");
    EXPECT_LE(window.IncomingLog().HeldBytes(), limit);
    const std::string text = window.Incoming();
    EXPECT_EQ(text.rfind(CCommandWindow::kDroppedNote, 0), 0u);
    EXPECT_EQ(text.find("VERSION"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 11), "ENDE\r\nBYE\r\n");
    QPlainTextEdit* pane = Pane(CCommandWindow::kIdIncoming);
    EXPECT_EQ(TopLine(pane), Win1252::ToQString(CCommandWindow::kDroppedNote));
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pane->textCursor().block().previous().text(), QStringLiteral("BYE"));
}

}  // namespace
