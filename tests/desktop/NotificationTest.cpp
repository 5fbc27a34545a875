// The notices for finished downloads, through the real D-Bus notifier, against a recording
// notification service on a private session bus (the test runs inside dbus-run-session):
// one notice per link a reply finishes, one that counts them for a batch that finishes
// several, none for a link that was finished already, and nothing at all (not even a line
// on the terminal) when no service is there or no bus. And the texts themselves.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include "app/FinishNotices.h"
#include "app/UiText.h"
#include "platform/DesktopNotifier.h"
#include "tests/app/ConnectedWindowFixture.h"
#include "tests/support/EventLoopWaits.h"

using UiText::Text;

// A notification service that notes every call: on a bus connection of its own, so the
// client's calls travel through the bus as they would to the desktop's service.
class CRecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct CCall {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    explicit CRecordingNotifications(QStringList capabilities)
        : m_capabilities(std::move(capabilities)),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("kavex-test-notifications"))) {}
    ~CRecordingNotifications() override {
        m_bus.unregisterService(QLatin1String(CDesktopNotifier::kService));
        m_bus.unregisterObject(QLatin1String(CDesktopNotifier::kPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("kavex-test-notifications"));
    }
    bool Register() {
        return m_bus.isConnected() &&
               m_bus.registerObject(QLatin1String(CDesktopNotifier::kPath), this,
                                    QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QLatin1String(CDesktopNotifier::kService));
    }

    std::vector<CCall> m_calls;

public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        m_calls.push_back({appName, icon, summary, body, hints});
        return static_cast<uint>(m_calls.size());
    }

private:
    QStringList m_capabilities;
    QDBusConnection m_bus;
};

namespace {

// Every line Qt would print while a case runs.
std::vector<std::string> g_printed;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    // The offscreen platform's note on every dialog is no message of ours.
    if (!text.contains(QLatin1String("propagateSizeHints"))) {
        g_printed.push_back(text.toStdString());
    }
}

}  // namespace

class NotificationTest : public ConnectedWindowTest {
protected:
    void SetUp() override {
        ConnectedWindowTest::SetUp();
        g_printed.clear();
        m_previousHandler = qInstallMessageHandler(Collect);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    // The service, registered on the bus (or not, for the cases without one).
    CRecordingNotifications& Service(bool registered = true,
                                     QStringList capabilities = {"body", "body-markup"}) {
        m_service = std::make_unique<CRecordingNotifications>(std::move(capabilities));
        if (registered) {
            EXPECT_TRUE(m_service->Register());
        }
        return *m_service;
    }

    // The window on the scripted socket with the real notifier, logged in; its notices wait
    // only a moment for more.
    void RunNotifying(const std::function<void(CMainDialog&)>& act) {
        CDesktopNotifier notifier;
        RunScripted([&](CMainDialog& w) {
            w.SetNotifier(&notifier);
            w.FinishNotices()->SetTimes(50, 2000);
            LogIn(w);
            act(w);
        });
    }

    // One status batch: the server answers each STATUS in turn, for the job asked about,
    // with the state and error text of `replies`.
    void StatusBatch(CMainDialog& w, const std::vector<std::pair<int, std::string>>& replies) {
        w.OnUpdateButton();
        for (const auto& [job, reply] : replies) {
            const std::string id = std::to_string(job);
            ASSERT_EQ(m_sockets.Last().sent.back(), Msg("STATUS " + id));
            ASSERT_TRUE(m_sockets.Receive(Msg("STATUS " + id + " \"x\" 100% 2048 " + reply)));
        }
        EXPECT_FALSE(w.m_connection.m_bTransmitting);
    }

    // Lets notices travel over the bus for a while (well past their wait for more).
    static void Settle() { RunFor(400); }

    std::unique_ptr<CRecordingNotifications> m_service;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(NotificationTest, OneNoticePerLinkThatAReplyFinishes) {
    // Names are Windows-1252 inside; the desktop gets them as the user reads them.
    WriteSubmittedLinks(
        {{Text("http://a.example/Grüße.zip"), 11}, {"http://b.example/zwei.iso", 12}});
    CRecordingNotifications& service = Service();
    RunNotifying([&](CMainDialog& w) {
        StatusBatch(w, {{11, "finished \"no error\""}, {12, "downloading \"no error\""}});
        ASSERT_TRUE(WaitFor([&] { return service.m_calls.size() == 1; }));
        const CRecordingNotifications::CCall& done = service.m_calls[0];
        EXPECT_EQ(done.summary, QString::fromUtf8("Download fertig: Grüße.zip"));
        EXPECT_EQ(done.body, QString());
        EXPECT_EQ(done.appName, QStringLiteral("Kavex Client"));
        EXPECT_EQ(done.icon, QStringLiteral("org.kavex.client"));
        EXPECT_EQ(done.hints.value("desktop-entry").toString(), QStringLiteral("org.kavex.client"));
        EXPECT_EQ(done.hints.value("category").toString(), QStringLiteral("transfer.complete"));

        // The next batch asks only for the second link, which fails. Its error comes from
        // the server and is escaped for a service that reads markup.
        StatusBatch(w, {{12, "finished \"<b>404</b> Not Found & gone\""}});
        ASSERT_TRUE(WaitFor([&] { return service.m_calls.size() == 2; }));
        const CRecordingNotifications::CCall& failed = service.m_calls[1];
        EXPECT_EQ(failed.summary, QStringLiteral("Download fehlgeschlagen: zwei.iso"));
        EXPECT_EQ(failed.body, QStringLiteral("&lt;b&gt;404&lt;/b&gt; Not Found &amp; gone"));
        EXPECT_EQ(failed.hints.value("category").toString(), QStringLiteral("transfer.error"));

        // A link that was finished already says nothing again.
        w.m_listCtrl->selectRow(0);
        w.m_listCtrl->SetSelectionMark(0);
        w.OnUpdateLink();
        ASSERT_EQ(m_sockets.Last().sent.back(), Msg("STATUS 11"));
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 11 \"x\" 100% 2048 finished \"no error\"")));
        Settle();
        EXPECT_EQ(service.m_calls.size(), 2u);
        w.close();
    });
    EXPECT_TRUE(g_printed.empty()) << g_printed.front();
}

TEST_F(NotificationTest, OneNoticeCountsTheLinksThatOneBatchFinishes) {
    WriteSubmittedLinks({{"http://a.example/eins.zip", 11},
                         {"http://b.example/zwei.iso", 12},
                         {"http://c.example/drei.tar", 13},
                         {"http://d.example/vier.7z", 14}});
    CRecordingNotifications& service = Service(true, {"body"});
    RunNotifying([&](CMainDialog& w) {
        StatusBatch(w, {{11, "finished \"no error\""},
                        {12, "downloading \"no error\""},
                        {13, "finished \"no error\""},
                        {14, "finished \"disk <full>\""}});
        ASSERT_TRUE(WaitFor([&] { return !service.m_calls.empty(); }));
        Settle();
        ASSERT_EQ(service.m_calls.size(), 1u);
        EXPECT_EQ(service.m_calls[0].summary,
                  QStringLiteral("2 Downloads fertig, 1 fehlgeschlagen"));
        // This service shows the body as it stands: nothing is escaped.
        EXPECT_EQ(service.m_calls[0].body,
                  QStringLiteral("eins.zip\ndrei.tar\nvier.7z (fehlgeschlagen: disk <full>)"));
        EXPECT_EQ(service.m_calls[0].hints.value("category").toString(),
                  QStringLiteral("transfer.error"));
        w.close();
    });
    EXPECT_TRUE(g_printed.empty()) << g_printed.front();
}

TEST_F(NotificationTest, NothingHappensWithoutANotificationService) {
    WriteSubmittedLinks({{"http://a.example/eins.zip", 11}, {"http://b.example/zwei.iso", 12}});
    // The service comes only after the links finished: what had no service is not kept.
    CRecordingNotifications& service = Service(false);
    RunNotifying([&](CMainDialog& w) {
        StatusBatch(w, {{11, "finished \"no error\""}, {12, "finished \"no error\""}});
        Settle();
        ASSERT_TRUE(service.Register());
        Settle();
        EXPECT_TRUE(service.m_calls.empty());
        w.close();
    });
    EXPECT_TRUE(g_printed.empty()) << g_printed.front();
}

// Run with a session bus address that leads nowhere.
TEST_F(NotificationTest, NoBusNothingHappensAndNothingIsPrinted) {
    WriteSubmittedLinks({{"http://a.example/eins.zip", 11}});
    RunNotifying([&](CMainDialog& w) {
        StatusBatch(w, {{11, "finished \"no error\""}});
        Settle();
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("finished"));
        w.close();
    });
    EXPECT_TRUE(g_printed.empty()) << g_printed.front();
}

// The texts, before they reach the platform (Windows-1252 bytes).
struct CComposeCase {
    const char* name;
    CFinishNotices::CGroup group;
    const char* summary;  // UTF-8, as the user reads it
    const char* body;
    bool error;
};

class ComposeTest : public ::testing::TestWithParam<CComposeCase> {};

TEST_P(ComposeTest, SaysWhatFinishedAndWhatFailed) {
    const CComposeCase& c = GetParam();
    const CDesktopNotice notice = CFinishNotices::Compose(c.group);
    EXPECT_EQ(notice.m_summary.German(), Text(c.summary));
    EXPECT_EQ(notice.m_body.German(), Text(c.body));
    EXPECT_EQ(notice.m_bError, c.error);
}

const std::string kGruesse = Text("Grüße.zip");

INSTANTIATE_TEST_SUITE_P(
    Notices, ComposeTest,
    ::testing::Values(
        CComposeCase{
            "OneDone", {{{"a.zip", false, "no error"}}, 1, 0}, "Download fertig: a.zip", "", false},
        CComposeCase{"OneDoneWithAGermanName",
                     {{{kGruesse, false, "no error"}}, 1, 0},
                     "Download fertig: Grüße.zip",
                     "",
                     false},
        CComposeCase{"OneFailed",
                     {{{"a.zip", true, "404 Not Found"}}, 0, 1},
                     "Download fehlgeschlagen: a.zip",
                     "404 Not Found",
                     true},
        CComposeCase{"OneFailedWithoutText",
                     {{{"a.zip", true, ""}}, 0, 1},
                     "Download fehlgeschlagen: a.zip",
                     "",
                     true},
        CComposeCase{"SeveralDone",
                     {{{"a.zip", false, "no error"}, {"b.zip", false, "no error"}}, 2, 0},
                     "2 Downloads fertig",
                     "a.zip\nb.zip",
                     false},
        CComposeCase{"SeveralFailed",
                     {{{"a.zip", true, "timeout"}, {"b.zip", true, ""}}, 0, 2},
                     "2 Downloads fehlgeschlagen",
                     "a.zip (fehlgeschlagen: timeout)\nb.zip (fehlgeschlagen)",
                     true},
        CComposeCase{"MoreThanAreNamed",
                     {{{"1", false, ""},
                       {"2", false, ""},
                       {"3", false, ""},
                       {"4", false, ""},
                       {"5", true, "x"}},
                      6,
                      3},
                     "6 Downloads fertig, 3 fehlgeschlagen",
                     "1\n2\n3\n4\n5 (fehlgeschlagen: x)\nund 4 weitere",
                     true}),
    [](const ::testing::TestParamInfo<CComposeCase>& info) {
        return std::string(info.param.name);
    });

#include "NotificationTest.moc"
