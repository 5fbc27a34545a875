// The command window: Get and Send towards the main window, Enter and Escape only hiding it,
// and the incoming pane that records every reply, shown or hidden, however long it grows.
#include "dialogs/CommandWindow.h"

#include "dialogs/CommandWindowHost.h"
#include "platform/RecordingMessageBoxService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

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
        // After a click on Send the focus comes back to the line: Enter must still not send.
        QTest::mouseClick(Button(CCommandWindow::kIdSend), Qt::LeftButton);
        host.calls.clear();
        Input()->setFocus();
        QTest::keyClicks(Input(), "USERS");
        way.close(window, Input());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(Input()->text().right(5), QStringLiteral("USERS"));
        EXPECT_EQ(Pane(CCommandWindow::kIdIncoming)->toPlainText(),
                  QStringLiteral("VERSION 2 1.0\n"));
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

// A long session: every reply stays, the pane holds them all as lines, and the view does
// not jump to the end behind the user's back.
TEST_F(CommandWindowTest, AVeryLongRecordIsAppendedNotRebuilt) {
    window.ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPlainTextEdit* pane = Pane(CCommandWindow::kIdIncoming);
    const int replies = 30000;
    std::string expected;
    for (int i = 0; i < replies; ++i) {
        const std::string reply = "STATUS " + std::to_string(i) +
                                  " \"\" \"\" 4096 downloading \"no error\" " +
                                  std::string(60, 'x');
        window.AppendIncoming(reply);
        expected += reply + "\r\n";
    }
    EXPECT_EQ(window.Incoming(), expected);
    EXPECT_EQ(pane->blockCount(), replies + 1);  // the last line break opens an empty line
    EXPECT_EQ(pane->document()->findBlockByNumber(12345).text().toStdString(),
              "STATUS 12345 \"\" \"\" 4096 downloading \"no error\" " + std::string(60, 'x'));
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(pane->document()->isUndoAvailable());
}

}  // namespace
