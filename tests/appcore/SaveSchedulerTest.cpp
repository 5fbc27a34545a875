// The save scheduler: changes of the link list coalesce into few appends to the journal, and
// a full save of links.dat follows only when the journal has grown to the list's size or
// cannot hold a change; failures are reported once; FlushNow writes both stores whole.
#include "app/SaveScheduler.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Notes what the save thread was asked to do, one line per call; can fail and be slow.
class CFakeTarget : public ISaveTarget {
public:
    struct CShared {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::string journal;  // every record appended, in order
        std::string links;    // links.dat as the last full save wrote it
        std::atomic<bool> failAppend{false};
        std::atomic<bool> failFold{false};
        std::atomic<bool> failSettings{false};
        std::atomic<bool> stale{false};  // appends are held back (a full save comes first)
        std::atomic<int> delayMs{0};
        std::atomic<int> foldJournalBytes{0};
        std::thread::id lastThread;
        std::vector<std::string> Calls() {
            std::lock_guard<std::mutex> lock(mutex);
            return calls;
        }
        int Count(const std::string& what) {
            const auto c = Calls();
            return static_cast<int>(std::count(c.begin(), c.end(), what));
        }
    };
    explicit CFakeTarget(CShared& shared) : m_s(shared) {}

    CSaveResult WriteSettings(const CSaveFile& file) override {
        Note("settings " + file.bytes);
        if (m_s.failSettings) return {false, file.path, "No space left on device"};
        return {true, file.path, {}};
    }
    CSaveResult AppendRecords(std::string_view records, bool& written) override {
        Wait();
        Note("append");
        written = false;
        if (m_s.failAppend) return {false, "links.dat.journal", "No space left on device"};
        if (m_s.stale) return {true, "links.dat.journal", {}};
        std::lock_guard<std::mutex> lock(m_s.mutex);
        m_s.journal.append(records);
        written = true;
        return {true, "links.dat.journal", {}};
    }
    void BreakJournal() override {
        Note("break");
        m_s.stale = true;
    }
    void BeginFold() override { Note("begin"); }
    CJournalFile::CFold Fold(const std::vector<std::string>& pieces, bool last) override {
        Wait();
        Note(last ? "last fold" : "fold");
        CJournalFile::CFold fold;
        if (m_s.failFold) {
            fold.m_result = {false, "links.dat", "No space left on device"};
            return fold;
        }
        std::string whole;
        for (const std::string& p : pieces) whole += p;
        std::lock_guard<std::mutex> lock(m_s.mutex);
        m_s.links = whole;
        m_s.stale = false;
        fold.m_result = {true, "links.dat", {}};
        fold.m_nLinksBytes = whole.size();
        fold.m_nJournalBytes = static_cast<std::uint64_t>(m_s.foldJournalBytes.load());
        return fold;
    }

private:
    void Note(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_s.mutex);
        m_s.calls.push_back(what);
        m_s.lastThread = std::this_thread::get_id();
    }
    void Wait() {
        if (m_s.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_s.delayMs));
    }
    CShared& m_s;
};

// The list as the window would serialise it: items written `slice` at a time as "n;".
struct CFakeList {
    std::vector<int> items;
    std::size_t slice = 1000;
    std::size_t pos = 0;
    int calls = 0;
    bool resetUnderSlices = false;
    std::string settings = "s1";

    CSaveScheduler::CSources Sources() {
        return {[this](CSaveFile& file) {
                    file = {"data.ini", settings};
                    return true;
                },
                [this](std::vector<std::string>& pieces) {
                    ++calls;
                    if (pieces.empty()) {
                        pos = 0;
                        pieces.emplace_back("count;");
                    } else if (resetUnderSlices) {
                        resetUnderSlices = false;
                        return CSaveScheduler::EStep::kListReset;
                    }
                    std::string& piece = pieces.emplace_back();
                    for (; pos < items.size() && piece.size() < slice * 2; ++pos) {
                        piece += std::to_string(items[pos]) + ";";
                    }
                    return pos < items.size() ? CSaveScheduler::EStep::kMore
                                              : CSaveScheduler::EStep::kWhole;
                }};
    }
    std::string Whole() const {
        std::string s = "count;";
        for (int i : items) s += std::to_string(i) + ";";
        return s;
    }
};

// A record is the text handed over: the scheduler does not look inside.
void Change(CSaveScheduler& s, const std::string& record) {
    s.LinksChanged([&](std::string& out) {
        out += record;
        return true;
    });
}

struct Fixture {
    CFakeTarget::CShared shared;
    CFakeList list;
    std::unique_ptr<CSaveScheduler> scheduler;
    explicit Fixture(CJournalFile::CStart::EState state = CJournalFile::CStart::kOpen,
                     std::uint64_t linksBytes = 1000) {
        scheduler = std::make_unique<CSaveScheduler>(list.Sources());
        scheduler->SetIntervals(10, 50);
        scheduler->Start(std::make_unique<CFakeTarget>(shared), CJournalFile::CStart{state, {}, 0},
                         linksBytes);
    }
    bool WaitSaved(int ms = 5000) {
        return QTest::qWaitFor([&] { return !scheduler->IsUnsaved(); }, ms);
    }
};

}  // namespace

TEST(SaveScheduler, DelayBeforeSave) {
    struct Case {
        qint64 now, lastStart;
        int delay;
    } const cases[] = {
        {0, -1, 100},                           // never saved: soon
        {5000, -1, 100},    {1300, 1000, 700},  // just saved: wait for the rest of the second
        {1000, 1000, 1000},                     // saved this very moment
        {1850, 1000, 150},  {1950, 1000, 100},  // the gap is nearly over: the usual short delay
        {9000, 1000, 100},                      // long quiet: soon
        {500, 1000, 1000},  // clock before the last start (cannot happen): at most a gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " after " << c.lastStart);
        EXPECT_EQ(CSaveScheduler::DelayBeforeSave(c.now, c.lastStart, 100, 1000), c.delay);
    }
}

TEST(SaveScheduler, BurstOfChangesIsOneAppendOfEveryRecordInOrder) {
    Fixture f;
    std::string expected;
    for (int i = 1; i <= 1000; ++i) {
        const std::string r = "r" + std::to_string(i) + ";";
        Change(*f.scheduler, r);
        expected += r;
    }
    EXPECT_TRUE(f.scheduler->IsUnsaved());
    ASSERT_TRUE(f.WaitSaved());
    QTest::qWait(100);  // room for a wrong second save
    EXPECT_EQ(f.shared.Calls(), std::vector<std::string>{"append"});
    EXPECT_EQ(f.shared.journal, expected);
    EXPECT_NE(f.shared.lastThread, std::this_thread::get_id());
    // Neither links.dat nor data.ini was written: the change was the list's, and small.
    EXPECT_EQ(f.list.calls, 0);
}

TEST(SaveScheduler, StreamOfChangesIsRateLimitedAndEndsSaved) {
    Fixture f;
    const int gapMs = 100;
    f.scheduler->SetIntervals(5, gapMs);
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    int ticks = 0;
    std::string expected;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const std::string r = std::to_string(++ticks) + ";";
        Change(*f.scheduler, r);
        expected += r;
        if (ticks == 150) ticker.stop();
    });
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.start(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticker.isActive(); }, 10000));
    const qint64 streamMs = clock.elapsed();
    const int appends = f.shared.Count("append");
    // An append starts at most once per gap; the stream lasted longer than one gap, so it
    // did not wait for the end either.
    EXPECT_LE(appends, streamMs / gapMs + 1);
    EXPECT_GE(appends, 2);
    ASSERT_TRUE(f.WaitSaved());
    EXPECT_EQ(f.shared.journal, expected);
    EXPECT_LE(f.scheduler->Figures().m_dLongestWaitSeconds, 2.0);
}

TEST(SaveScheduler, SettingsAloneWriteOnlyDataIni) {
    Fixture f;
    f.scheduler->SettingsChanged();
    ASSERT_TRUE(f.WaitSaved());
    EXPECT_EQ(f.shared.Calls(), std::vector<std::string>{"settings s1"});
}

// The journal grown to the size of links.dat: links.dat is written whole, in slices between
// events, and what changed while the slices ran comes after the save's beginning, so that
// the save thread keeps it for the journal after the new file.
TEST(SaveScheduler, GrownJournalMakesAFullSaveInSlices) {
    Fixture f(CJournalFile::CStart::kOpen, 100);
    f.scheduler->SetFoldThreshold(100);
    f.list.items = {1, 2, 3, 4, 5, 6, 7, 8};
    f.list.slice = 1;
    int ticksDuringSlices = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (f.list.calls > 0 && f.shared.Count("fold") == 0) {
            if (++ticksDuringSlices == 1) Change(*f.scheduler, "during;");
        }
    });
    tick.start(0);
    Change(*f.scheduler, std::string(150, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shared.Count("fold") == 1; }, 5000));
    ASSERT_TRUE(f.WaitSaved());
    tick.stop();
    EXPECT_GT(ticksDuringSlices, 0);
    EXPECT_EQ(f.list.calls, 8);
    EXPECT_EQ(f.shared.links, f.list.Whole());
    const auto calls = f.shared.Calls();
    const auto begin = std::find(calls.begin(), calls.end(), "begin");
    const auto fold = std::find(calls.begin(), calls.end(), "fold");
    ASSERT_NE(begin, calls.end());
    EXPECT_EQ(calls.front(), "append");
    EXPECT_LT(begin, fold);
    // The change made during the slices was handed over between the beginning and the end.
    EXPECT_NE(std::find(begin, fold, "append"), fold);
    EXPECT_EQ(f.scheduler->Figures().m_nFullSaves, 1u);
}

TEST(SaveScheduler, ResetUnderTheSlicesDropsThatFullSave) {
    Fixture f(CJournalFile::CStart::kOpen, 100);
    f.scheduler->SetFoldThreshold(100);
    f.list.items = {1, 2, 3, 4};
    f.list.slice = 1;
    f.list.resetUnderSlices = true;
    Change(*f.scheduler, std::string(150, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shared.Count("fold") == 1; }, 5000));
    ASSERT_TRUE(f.WaitSaved());
    // Two beginnings: the dropped one and the one that was written.
    EXPECT_EQ(f.shared.Count("begin"), 2);
    EXPECT_EQ(f.shared.links, f.list.Whole());
}

TEST(SaveScheduler, ChangeTheJournalCannotHoldBreaksItAndWritesLinksWhole) {
    Fixture f;
    Change(*f.scheduler, "before;");
    f.scheduler->LinksRewritten();
    Change(*f.scheduler, "after;");
    f.list.items = {7};
    ASSERT_TRUE(f.WaitSaved());
    const auto calls = f.shared.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "append");  // what came before still goes to the journal
    EXPECT_EQ(calls[1], "break");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fold"), calls.end());
    EXPECT_EQ(f.shared.links, "count;7;");
    EXPECT_EQ(f.shared.journal, "before;");
}

TEST(SaveScheduler, NoLinksFileYetMakesTheFirstSaveAFullOne) {
    Fixture f(CJournalFile::CStart::kStale, 0);
    ASSERT_TRUE(f.WaitSaved());
    EXPECT_EQ(f.shared.Calls(), (std::vector<std::string>{"begin", "fold"}));
}

TEST(SaveScheduler, FailedAppendIsReportedOnceAndAFullSaveFollows) {
    Fixture f;
    f.shared.failAppend = true;
    f.shared.failFold = true;
    std::vector<std::string> reports;
    QObject::connect(f.scheduler.get(), &CSaveScheduler::SaveFailed, [&](const CSaveResult& r) {
        reports.push_back(r.m_strPath);
        EXPECT_EQ(r.m_strError, "No space left on device");
    });
    for (int i = 0; i < 3; ++i) {
        Change(*f.scheduler, "r;");
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.shared.Count("append") == i + 1; }, 5000));
    }
    // Three failed appends, one failed full save, no success between: each file once.
    EXPECT_EQ(reports, (std::vector<std::string>{"links.dat.journal", "links.dat"}));
    EXPECT_EQ(f.shared.Count("fold"), 1);
    // Once the disk has room the end of the program saves everything.
    f.shared.failAppend = false;
    f.shared.failFold = false;
    EXPECT_TRUE(f.scheduler->FlushNow().m_bOk);
    EXPECT_FALSE(f.scheduler->IsUnsaved());
}

TEST(SaveScheduler, FailedFullSaveWaitsBeforeTheNextTry) {
    Fixture f(CJournalFile::CStart::kStale, 0);
    f.shared.failFold = true;
    int reports = 0;
    QObject::connect(f.scheduler.get(), &CSaveScheduler::SaveFailed, [&] { ++reports; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shared.Count("fold") == 1; }, 5000));
    for (int i = 0; i < 20; ++i) Change(*f.scheduler, "r;");
    QTest::qWait(300);
    EXPECT_EQ(f.shared.Count("fold"), 1);  // not once per change
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(f.scheduler->IsUnsaved());
    // The end of the program tries at once.
    f.shared.failFold = false;
    EXPECT_TRUE(f.scheduler->FlushNow().m_bOk);
    EXPECT_FALSE(f.scheduler->IsUnsaved());
}

// The disk is full for what would be a minute of tries (the wait between them made short):
// every file that fails is told once, however often it is tried and whatever succeeds
// meanwhile (a journal that can no longer follow the list takes records without writing
// them), the settings are tried once per wait, not once per tick, and once the disk takes
// them again the recovery is told once.
TEST(SaveScheduler, AFullDiskForAMinuteIsToldOnceAndTheRecoveryOnce) {
    Fixture f;
    constexpr int kGapMs = 30;
    f.scheduler->SetRetryGap(kGapMs);
    f.shared.failAppend = true;
    f.shared.failFold = true;
    f.shared.failSettings = true;
    std::vector<std::string> reports;
    std::vector<std::pair<bool, bool>> recovered;
    QObject::connect(f.scheduler.get(), &CSaveScheduler::SaveFailed,
                     [&](const CSaveResult& r) { reports.push_back(r.m_strPath); });
    QObject::connect(f.scheduler.get(), &CSaveScheduler::SavedAgain,
                     [&](bool settings, bool list) { recovered.emplace_back(settings, list); });
    f.scheduler->SettingsChanged();
    Change(*f.scheduler, "r;");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shared.Count("append") == 1; }, 5000));
    // As the real journal does after a failed append: it takes records without writing them.
    f.shared.failAppend = false;
    f.shared.stale = true;
    // Six tries of the full save, as a minute brings; the list changes all the while.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Change(*f.scheduler, "r;");
            return f.shared.Count("fold") >= 7;
        },
        20000));
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"data.ini", "links.dat", "links.dat.journal"}));
    EXPECT_TRUE(recovered.empty());
    EXPECT_EQ(f.scheduler->Failing().size(), 3u);
    EXPECT_LE(f.shared.Count("settings s1"), f.shared.Count("fold") + 2);
    EXPECT_TRUE(f.scheduler->IsUnsaved());

    // Room again: without a further change the next tries write everything.
    f.shared.failFold = false;
    f.shared.failSettings = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recovered.empty(); }, 5000));
    EXPECT_EQ(recovered, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(f.scheduler->Failing().empty());
    EXPECT_TRUE(f.WaitSaved());
    EXPECT_EQ(reports.size(), 3u);
    // A later failure is news again.
    f.shared.failAppend = true;
    Change(*f.scheduler, "r;");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 4; }, 5000));
    EXPECT_EQ(reports.back(), "links.dat.journal");
}

// What the end of the program reports: every file it could not write, and what is lost.
TEST(SaveScheduler, FlushNowReportsEveryFailedFileAndWhatIsLost) {
    struct Case {
        const char* name;
        bool failSettings, failAppend, failFold, stale;
        std::vector<std::string> failures;
        bool settingsLost, listLost, listInJournal;
    };
    const Case cases[] = {
        {"everything written", false, false, false, false, {}, false, false, false},
        {"links.dat fails, the journal holds the changes",
         false,
         false,
         true,
         false,
         {"links.dat"},
         false,
         false,
         true},
        {"the disk is full",
         true,
         true,
         true,
         false,
         {"data.ini", "links.dat", "links.dat.journal"},
         true,
         true,
         false},
        {"links.dat fails over a journal that cannot follow",
         false,
         false,
         true,
         true,
         {"links.dat"},
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.scheduler->SetIntervals(10000, 10000);  // nothing is handed over before the end
        f.shared.failSettings = c.failSettings;
        f.shared.failAppend = c.failAppend;
        f.shared.failFold = c.failFold;
        f.shared.stale = c.stale;
        f.scheduler->SettingsChanged();
        Change(*f.scheduler, "r1;");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        CSaveScheduler::CFlushReport report;
        const CSaveResult first = f.scheduler->FlushNow(&report);
        std::vector<std::string> failures;
        for (const CSaveResult& r : report.m_failures) failures.push_back(r.m_strPath);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(first.m_bOk, c.failures.empty());
        EXPECT_EQ(report.m_settingsLostSince.isValid(), c.settingsLost);
        EXPECT_EQ(report.m_listLostSince.isValid(), c.listLost);
        if (c.listLost) EXPECT_GE(report.m_listLostSince, before);
        EXPECT_EQ(report.m_bListInJournal, c.listInJournal);
    }
}

TEST(SaveScheduler, FlushNowWaitsForTheWorkHandedOverThenWritesBothWhole) {
    Fixture f;
    f.shared.delayMs = 200;
    f.list.items = {1, 2, 3};
    Change(*f.scheduler, "r1;");
    QTest::qWait(30);  // the append is with the save thread now
    Change(*f.scheduler, "r2;");
    f.list.settings = "s2";
    const CSaveResult r = f.scheduler->FlushNow();
    EXPECT_TRUE(r.m_bOk);
    EXPECT_FALSE(f.scheduler->IsUnsaved());
    EXPECT_EQ(f.shared.Calls(), (std::vector<std::string>{"append", "settings s2", "last fold"}));
    EXPECT_EQ(f.shared.lastThread, std::this_thread::get_id());
    EXPECT_EQ(f.shared.links, f.list.Whole());
}

TEST(SaveScheduler, FlushNowDuringTheSlicesWritesEverythingAndTheSlicesStop) {
    Fixture f(CJournalFile::CStart::kStale, 0);
    f.list.items = {1, 2, 3, 4, 5};
    f.list.slice = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.list.calls >= 2; }, 5000));
    f.list.items.push_back(6);
    EXPECT_TRUE(f.scheduler->FlushNow().m_bOk);
    EXPECT_EQ(f.shared.links, "count;1;2;3;4;5;6;");
    EXPECT_FALSE(f.scheduler->IsUnsaved());
    const int calls = f.list.calls;
    QTest::qWait(50);
    EXPECT_EQ(f.list.calls, calls);
}

TEST(SaveScheduler, FlushNowThatCannotWriteLinksKeepsTheChangesInTheJournal) {
    Fixture f;
    f.shared.failFold = true;
    f.scheduler->SetIntervals(10000, 10000);  // nothing is handed over before the end
    Change(*f.scheduler, "r1;");
    const CSaveResult r = f.scheduler->FlushNow();
    EXPECT_FALSE(r.m_bOk);
    EXPECT_EQ(r.m_strPath, "links.dat");
    EXPECT_EQ(f.shared.journal, "r1;");
    EXPECT_TRUE(f.scheduler->IsUnsaved());  // links.dat still lacks it
}
