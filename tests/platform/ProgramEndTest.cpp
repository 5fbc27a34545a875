// The program's end closes every modal run that is open, however deeply nested, as
// cancelled, and lets no new one start: real dialogs and boxes on the offscreen platform.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/ProgramEnd.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"
#include "platform/RecordingMessageBoxService.h"
#include "tests/support/EventLoopWaits.h"

namespace {

CDialogTemplate SmallTemplate() {
    CDialogTemplate t;
    t.m_iId = 900;
    t.m_strCaption = QStringLiteral("Einstellungen");
    t.m_iWidth = 120;
    t.m_iHeight = 60;
    return t;
}

bool BoxOpen() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
}

}  // namespace

// A dialog runs, a box of its own is open on top of it, and the end comes: the box answers
// as if closed, the dialog as cancelled, and both return at once.
TEST(ProgramEnd, ClosesNestedRunsAsCancelled) {
    CProgramEnd end;
    ASSERT_TRUE(end.IsCurrent());
    CQtMessageBoxService boxes;
    CDialog dialog(SmallTemplate(), boxes);
    int boxAnswer = 0;
    bool requested = false;
    QObject::connect(&end, &CProgramEnd::Requested, [&] { requested = true; });
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(BoxOpen());
            end.Request();
        });
        boxAnswer = dialog.MessageBox(CText::Value("Alle Links gehen verloren!"),
                                      CText::Value("Info"), MB_YESNO);
    });
    QTimer::singleShot(20000, &dialog, [&] {
        ADD_FAILURE() << "the runs did not end";
        dialog.EndDialog(-2);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(requested);
    EXPECT_EQ(boxAnswer, IDNO);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(CProgramEnd::IsEnding());
}

// Once the program ends, no modal run starts: boxes answer as if closed, for each set of
// buttons, dialogs return cancelled unshown, file dialogs cancelled.
TEST(ProgramEnd, NoModalRunStartsAfterIt) {
    CProgramEnd end;
    end.Request();
    CQtMessageBoxService boxes;
    struct Case {
        unsigned type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    // A box that opened would hang the test: a safety net fails it instead.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        ADD_FAILURE() << "a modal run started";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    safety.start(20000);
    for (const Case& c : cases) {
        EXPECT_EQ(boxes.MessageBox(nullptr, CText::Value("Frage"), CText::Value("Info"), c.type),
                  c.answer)
            << c.type;
        EXPECT_EQ(IMessageBoxService::ClosedAnswer(c.type), c.answer) << c.type;
    }
    CDialog dialog(SmallTemplate(), boxes);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    CQtFileDialogService files;
    CFileDialogRequest request;
    EXPECT_FALSE(files.Run(request).m_bAccepted);
    // The recorder answers the same way.
    CRecordingMessageBoxService recorder;
    recorder.Answer(IDYES);
    EXPECT_EQ(recorder.MessageBox(nullptr, CText::Value("Frage"), CText::Value("Info"), MB_YESNO),
              IDNO);
}

// Only the first instance is the program's; when it goes, modal runs are as before.
TEST(ProgramEnd, OneCurrentInstanceAndNoneAfterIt) {
    {
        CProgramEnd first;
        CProgramEnd second;
        EXPECT_TRUE(first.IsCurrent());
        EXPECT_FALSE(second.IsCurrent());
        second.Request();
        EXPECT_FALSE(CProgramEnd::IsEnding());
        first.Request();
        EXPECT_TRUE(CProgramEnd::IsEnding());
    }
    EXPECT_FALSE(CProgramEnd::IsEnding());
    CRecordingMessageBoxService recorder;
    recorder.Answer(IDYES);
    EXPECT_EQ(recorder.MessageBox(nullptr, CText::Value("Frage"), CText::Value("Info"), MB_YESNO),
              IDYES);
}

// The recorder's box stays open while its script runs; an end requested meanwhile makes it
// answer as if closed.
TEST(ProgramEnd, RecordedBoxOpenWhenTheEndComes) {
    CProgramEnd end;
    CRecordingMessageBoxService recorder;
    recorder.Answer(IDYES);
    bool ran = false;
    recorder.WhileOpen([&] {
        ran = true;
        QTimer::singleShot(0, &end, &CProgramEnd::Request);
        EXPECT_TRUE(RunUntil([] { return CProgramEnd::IsEnding(); }));
    });
    EXPECT_EQ(recorder.MessageBox(nullptr, CText::Value("Alle Links gehen verloren!"),
                                  CText::Value("Info"), MB_YESNO),
              IDNO);
    EXPECT_TRUE(ran);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
}
