// The capture behind "Zwischenablage" on the platform's clipboard (in-process here; the real
// X clipboard is the Xvfb test's): the starting point, new texts, the two prefixes, and that
// an unchanged clipboard is never fetched again.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ConnectedWindowFixture.h"
#include "platform/ClipboardWatcher.h"
#include "tests/support/EventLoopWaits.h"

namespace {

class ClipboardCaptureTest : public ConnectedWindowTest {
protected:
    // Puts the text on the clipboard and waits until a tick has taken the change.
    static void Copy(CMainDialog& w, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        ASSERT_TRUE(RunUntil([&] { return !w.ClipboardWatcher().HasChanged(); }));
    }
    static std::vector<std::string> Urls(const CMainDialog& w) {
        std::vector<std::string> urls;
        for (const auto& l : w.m_links) urls.emplace_back(l->URL());
        return urls;
    }
};

}  // namespace

TEST_F(ClipboardCaptureTest, NewTextsWithTheLinkPrefixBecomeLinks) {
    RunScripted([&](CMainDialog& w) {
        QGuiApplication::clipboard()->setText(QStringLiteral("http://start.example/on.zip"));
        w.Item<QCheckBox>(1018)->click();
        EXPECT_EQ(w.m_bClipboard, 1);
        EXPECT_EQ(w.m_iTimer, 10u);
        EXPECT_EQ(w.m_strClipboard, "http://start.example/on.zip");
        RunFor(700);
        EXPECT_TRUE(w.m_links.empty()) << "what was there when the box was ticked is no link";

        Copy(w, "http://a.example/A.zip");
        Copy(w, "http://a.example/A.zip");  // the same text again: no new link
        Copy(w, "http://b.example/B.zip");
        Copy(w, "http://a.example/A.zip");  // A, B, A: A twice
        Copy(w, "HTTP://CAPS.EXAMPLE/C.ZIP");
        Copy(w, "Ftp://mixed.example/d");
        Copy(w, "https://secure.example/no");
        Copy(w, " http://blank.example/no");
        Copy(w, "mailto:someone@example.org");
        Copy(w, "http://lines.example/x\nsecond line  ");
        Copy(w, QString::fromUtf8("http://h.example/Grüße-€-中"));
        const std::vector<std::string> expected = {
            "http://a.example/A.zip",
            "http://b.example/B.zip",
            "http://a.example/A.zip",
            "HTTP://CAPS.EXAMPLE/C.ZIP",
            "Ftp://mixed.example/d",
            "http://lines.example/x\nsecond line  ",
            "http://h.example/Gr\xFC\xDF"
            "e-\x80-%E4%B8%AD",
        };
        EXPECT_EQ(Urls(w), expected);
        EXPECT_EQ(w.m_strClipboard, expected.back());
        EXPECT_EQ(Cell(w, 5, 0), QStringLiteral("x\nsecond line  "));
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("local")) << "not connected: the link waits";
        w.close();
    });
}

TEST_F(ClipboardCaptureTest, SomethingThatIsNotTextMakesTheSameUrlNewAgain) {
    RunScripted([&](CMainDialog& w) {
        w.Item<QCheckBox>(1018)->click();
        Copy(w, "http://a.example/A.zip");
        auto* image = new QMimeData;
        image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        QGuiApplication::clipboard()->setMimeData(image);
        ASSERT_TRUE(RunUntil([&] { return !w.ClipboardWatcher().HasChanged(); }));
        EXPECT_EQ(w.m_strClipboard, "");
        Copy(w, "http://a.example/A.zip");
        EXPECT_EQ(w.m_links.size(), 2u);
        w.close();
    });
}

TEST_F(ClipboardCaptureTest, ClearedTheBoxIgnoresCopiesAndTickedAgainStartsAfresh) {
    RunScripted([&](CMainDialog& w) {
        QCheckBox* box = w.Item<QCheckBox>(1018);
        box->click();
        Copy(w, "http://a.example/1");
        box->click();
        EXPECT_EQ(w.m_iTimer, 0u);
        QGuiApplication::clipboard()->setText(QStringLiteral("http://a.example/2"));
        RunFor(700);
        EXPECT_EQ(w.m_links.size(), 1u);
        box->click();
        EXPECT_EQ(w.m_strClipboard, "http://a.example/2");
        RunFor(700);
        Copy(w, "http://a.example/3");
        EXPECT_EQ(Urls(w), (std::vector<std::string>{"http://a.example/1", "http://a.example/3"}));
        w.close();
    });
}

// A captured link is submitted at once when logged in; an unchanged clipboard is not fetched
// on the ticks that follow.
TEST_F(ClipboardCaptureTest, ACapturedLinkIsSubmittedAndAnUnchangedClipboardIsNotFetched) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        w.Item<QCheckBox>(1018)->click();
        Copy(w, "http://a.example/A.zip");
        const std::vector<std::string> sent = NewlySent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rfind("GET \"http://a.example/A.zip\" ", 0), 0u) << sent[0];
        const unsigned long long reads = w.ClipboardWatcher().Reads();
        RunFor(1300);  // two ticks
        EXPECT_EQ(w.ClipboardWatcher().Reads(), reads);
        w.close();
    });
}
