// Message boxes and file dialogs through their services: the title a box gets, the German
// standard buttons of the real box, and the recorders that tests use.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"

// Answers are used up in order, one per box. The first box takes IDNO and leaves the script empty,
// so the next two fall back to their first button: IDYES for MB_YESNO and IDOK for MB_OK. Each box
// is noted whether or not an answer was scripted, and the notes keep the order of the calls.
TEST(MessageBoxServiceTest, RecorderNotesEveryBoxAndAnswersFromItsScript) {
    CRecordingMessageBoxService boxes;
    QWidget owner;
    boxes.Answer(IDNO);
    EXPECT_EQ(boxes.MessageBox(&owner, "Alle Links gehen verloren!", "Info", MB_YESNO), IDNO);
    // An empty script answers with the first button.
    EXPECT_EQ(boxes.MessageBox(nullptr, "weiter?", "Frage", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(boxes.MessageBox(nullptr, "ohne Titel"), IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].m_pOwner, &owner);
    EXPECT_EQ(boxes.Boxes()[0].m_strTitle, "Info");
    EXPECT_EQ(boxes.Boxes()[1].m_uType, MB_YESNO | MB_ICONQUESTION);
    // A box built without a title carries the application's name.
    EXPECT_EQ(boxes.Boxes()[2].m_strTitle, "Kavex Client");
    EXPECT_EQ(boxes.Boxes()[2].m_uType, MB_OK);
}

// The box is modal, so MessageBox returns only after it is answered. A timer set beforehand fires
// inside the box's own event loop, copies what it shows into seen and then clicks a button.
TEST(MessageBoxServiceTest, RealBoxShowsGermanButtonsTitleIconAndPlainText) {
    QTranslator translator;
    // The button labels come from Qt's own German catalog. Without it they would stay English, so
    // the test stops here rather than fail on the labels.
    ASSERT_TRUE(translator.load(QStringLiteral("qtbase_de"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&translator);
    CQtMessageBoxService service;
    struct Seen {
        QString title, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
        }
        // This click ends the modal loop and lets MessageBox return. Everything of interest has to
        // be read before it.
        box->button(QMessageBox::No)->click();
    });
    // The text looks like markup on purpose: the tags must appear as typed, so the format has to
    // be plain text and not left to Qt to detect. The bytes FC and DF are Windows-1252 and must
    // show as ü and ß.
    const int answer = service.MessageBox(nullptr,
                                          "<b>Gr\xFC\xDF"
                                          "e</b>",
                                          "Error", MB_YESNO | MB_ICONQUESTION);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.title, QStringLiteral("Error"));
    EXPECT_EQ(seen.text, QStringLiteral("<b>Grüße</b>"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    // The ampersand is part of the label and marks the letter for the keyboard.
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("&Ja")))
        << seen.buttons.join(',').toStdString();
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("&Nein")));
}

// Closing the window presses no button, yet callers need one of the answers they asked for.
// MB_YESNO gives IDNO, MB_OKCANCEL gives IDCANCEL, and MB_OK has only IDOK to give.
TEST(MessageBoxServiceTest, ClosingTheRealBoxCountsAsItsCancelOrNo) {
    CQtMessageBoxService service;
    for (unsigned type : {MB_YESNO, MB_OKCANCEL, MB_OK}) {
        // The timer fires once, so each box needs a new one, set before the call that blocks.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->close();
            }
        });
        const int answer = service.MessageBox(nullptr, "Text", "Titel", type);
        EXPECT_EQ(answer, type == MB_YESNO ? IDNO : (type == MB_OKCANCEL ? IDCANCEL : IDOK))
            << type;
    }
}

// A server decides what the "Users" and "Var" boxes hold: 20,000 names or a word of 4,000
// digits must leave the box on the screen with its OK button in reach. The text shown is cut
// with a note, and the whole of it is the box's detailed text.
TEST(MessageBoxServiceTest, ALongTextLeavesTheBoxOnTheScreenWithItsButtonInReach) {
    // The texts are too large in different ways. The names make 20,000 short lines, the digits
    // form one word with no blank to wrap at, and the last text has 40 lines of 392 characters,
    // 15,680 in all, combining both. The short text guards the other side: it must come through
    // uncut and without details.
    std::string users;
    for (int i = 0; i < 20000; ++i) users += "user" + std::to_string(i) + "\n";
    const std::string var =
        "Downloads: " + std::string(4000, '7') + "\nQueued: 1\nFinished: 2\nUsers online: 3";
    std::string longLines;
    for (int i = 0; i < 40; ++i)
        longLines += std::string(300, 'w') + " " + std::string(90, 'v') + "\n";
    const std::string shortText = "Downloads: 1\nQueued: 2\nFinished: 3\nUsers online: 4";
    struct Case {
        const char* name;
        std::string text;
        const char* title;
        bool cut;
    };
    const Case cases[] = {
        {"users", users, "Users", true},
        {"var", var, "Var", true},
        {"long lines", longLines, "Info", true},
        {"short", shortText, "Var", false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    CQtMessageBoxService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            bool shown = false;
            QRect frame, ok;
            bool okVisible = false;
            QString text, details;
        } seen;
        // Geometry and visibility mean something only while the box is open, so they are copied
        // here. If no box is active, shown stays false and the test fails after the call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            seen.shown = true;
            seen.frame = box->frameGeometry();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            seen.okVisible = ok->isVisible();
            // The button sits inside other widgets, so its position is mapped to the box. It can
            // then be compared with the box's size wherever the box stands on the screen.
            seen.ok = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
            seen.text = box->text();
            seen.details = box->detailedText();
            ok->click();
        });
        EXPECT_EQ(service.MessageBox(nullptr, c.text, c.title, MB_OK | MB_ICONINFORMATION), IDOK);
        ASSERT_TRUE(seen.shown);
        EXPECT_LE(seen.frame.width(), screen.width()) << screen.width();
        EXPECT_LE(seen.frame.height(), screen.height()) << screen.height();
        EXPECT_TRUE(seen.okVisible);
        EXPECT_TRUE(QRect(QPoint(0, 0), seen.frame.size()).contains(seen.ok))
            << seen.frame.width() << "x" << seen.frame.height();
        if (c.cut) {
            // The cut text must end with the note that points to the details, and it stays under
            // 4,000 characters with the note included. The details hold the full text. Reading the
            // expected text as Latin-1 is enough because these texts are plain ASCII.
            EXPECT_TRUE(seen.text.endsWith(QString::fromUtf8("steht unter „Details“.)")))
                << seen.text.right(200).toStdString();
            EXPECT_EQ(seen.details, QString::fromLatin1(c.text.c_str()));
            EXPECT_LT(seen.text.size(), 4000);
        } else {
            EXPECT_EQ(seen.text, QString::fromLatin1(c.text.c_str()));
            EXPECT_TRUE(seen.details.isEmpty());
        }
    }
}

// The script holds two picks and a cancel, used in order. A result carries the path twice:
// m_strPath in Windows-1252, where ü is the byte FC, and m_strNativePath in UTF-8, where it is C3
// BC.
TEST(FileDialogServiceTest, RecorderPicksOrCancelsAndGivesBothFormsOfThePath) {
    CRecordingFileDialogService files;
    files.Pick(QStringLiteral("/tmp/Grüße/links.txt"));
    files.Pick(QStringLiteral("/tmp/Łódź.txt"));
    files.Cancel();
    CFileDialogRequest request;
    request.m_bSave = true;
    request.m_strDefaultExt = "txt";

    const CFileDialogResult a = files.Run(request);
    EXPECT_TRUE(a.m_bAccepted);
    EXPECT_TRUE(a.m_bEncodable);
    EXPECT_EQ(a.m_strPath,
              "/tmp/Gr\xFC\xDF"
              "e/links.txt");
    EXPECT_EQ(a.m_strNativePath,
              "/tmp/Gr\xC3\xBC\xC3\x9F"
              "e/links.txt");

    // Ł has no place in Windows-1252. The pick still counts as accepted, but m_bEncodable is false
    // and m_strPath is empty, so a caller must look at that flag before using m_strPath. The
    // native form is complete.
    const CFileDialogResult b = files.Run(request);
    EXPECT_TRUE(b.m_bAccepted);
    EXPECT_FALSE(b.m_bEncodable);
    EXPECT_TRUE(b.m_strPath.empty());
    EXPECT_FALSE(b.m_strNativePath.empty());

    EXPECT_FALSE(files.Run(request).m_bAccepted);
    EXPECT_FALSE(files.Run(request).m_bAccepted);  // empty script: cancelled
    // Cancelled runs are noted too, as is the one made after the script ran out, which makes four.
    ASSERT_EQ(files.Requests().size(), 4u);
    EXPECT_TRUE(files.Requests()[0].m_bSave);
    EXPECT_EQ(files.Requests()[0].m_strDefaultExt, "txt");
}

// The same request runs twice against the real dialog, once accepted and once rejected. Each timer
// is set before Run, since Run blocks until the dialog closes.
TEST(FileDialogServiceTest, RealDialogReturnsTheChosenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("programm"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CQtFileDialogService service;
    CFileDialogRequest request;
    // The dialog opens with this file already named, so accepting it without any further input
    // must return exactly this path.
    request.m_strFileName = path.toStdString();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            d->accept();
        }
    });
    const CFileDialogResult result = service.Run(request);
    EXPECT_TRUE(result.m_bAccepted);
    EXPECT_EQ(QString::fromStdString(result.m_strNativePath), path);

    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            d->reject();
        }
    });
    // The request still names the file, but a rejected dialog must not report it as chosen.
    EXPECT_FALSE(service.Run(request).m_bAccepted);
}
