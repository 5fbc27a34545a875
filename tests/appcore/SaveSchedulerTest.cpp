// The save scheduler: changes coalesce into few saves and the last one always reaches the
// disk, a failed write keeps the old file and is reported once, FlushNow finishes the job.
#include "app/SaveScheduler.h"

#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The stores as the window would serialise them: a state number, counted calls.
struct FakeStores {
    std::string path;
    int state = 0;
    int serialised = 0;
    CSaveBatch operator()() {
        ++serialised;
        return {{path, "state " + std::to_string(state)}};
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

TEST(SaveScheduler, BurstOfChangesIsOneSaveOfTheLastState) {
    QTemporaryDir dir;
    FakeStores stores{dir.filePath("links.dat").toStdString()};
    CSaveScheduler scheduler(std::ref(stores));
    scheduler.SetIntervals(10, 50);
    int finished = 0;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFinished, [&] { ++finished; });

    for (int i = 1; i <= 1000; ++i) {
        stores.state = i;
        scheduler.Changed();
    }
    EXPECT_TRUE(scheduler.IsUnsaved());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    QTest::qWait(150);  // room for a wrong second save
    EXPECT_EQ(stores.serialised, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ReadFile(stores.path), "state 1000");
    EXPECT_FALSE(scheduler.IsUnsaved());
}

TEST(SaveScheduler, StreamOfChangesIsRateLimitedAndEndsSaved) {
    FakeStores stores{"/mem/links.dat"};
    std::mutex lastMutex;
    std::string last;
    CSaveScheduler scheduler(std::ref(stores), [&](const CSaveFile& file) {
        std::lock_guard<std::mutex> lock(lastMutex);
        last = file.bytes;
        return CSaveResult{true, file.path, ""};
    });
    const int gapMs = 100;
    scheduler.SetIntervals(5, gapMs);

    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stores.state = ++ticks;
        scheduler.Changed();
        if (ticks == 150) {
            ticker.stop();
        }
    });
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.start(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticker.isActive(); }, 10000));
    const qint64 streamMs = clock.elapsed();
    const int savesDuringStream = stores.serialised;

    // A save starts at most once per gap, measured on the scheduler's own clock; the stream
    // lasted longer than one gap, so it did not wait for the end either.
    EXPECT_LE(savesDuringStream, streamMs / gapMs + 1);
    EXPECT_GE(savesDuringStream, 2);
    // The last change is saved after the stream.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scheduler.IsUnsaved(); }, 5000));
    std::lock_guard<std::mutex> lock(lastMutex);
    EXPECT_EQ(last, "state 150");
}

TEST(SaveScheduler, FailedWriteKeepsTheOldFileAndIsReportedOnce) {
    QTemporaryDir dir;
    FakeStores stores{dir.filePath("data.ini").toStdString()};
    WriteFile(stores.path, "old");
    CSaveScheduler scheduler([&] {
        ++stores.serialised;
        return CSaveBatch{{stores.path, std::string(4096, 'n')}};
    });
    scheduler.SetIntervals(0, 20);
    std::vector<CSaveResult> failures;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFailed,
                     [&](const CSaveResult& r) { failures.push_back(r); });
    int finished = 0;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFinished, [&] { ++finished; });

    // A file-size limit makes the write itself fail (EFBIG), as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    void (*oldXfsz)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    scheduler.Changed();
    const bool done = QTest::qWaitFor([&] { return finished == 1; }, 5000);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldXfsz);
    ASSERT_TRUE(done);

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].m_bOk);
    EXPECT_EQ(failures[0].m_strPath, stores.path);
    EXPECT_FALSE(failures[0].m_strError.empty());
    EXPECT_EQ(ReadFile(stores.path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.ini"});  // no temp
    // Not retried on its own, but still unsaved...
    QTest::qWait(100);
    EXPECT_EQ(stores.serialised, 1);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(scheduler.IsUnsaved());
    // ...so the final flush writes it.
    const CSaveResult flushed = scheduler.FlushNow();
    EXPECT_TRUE(flushed.m_bOk);
    EXPECT_EQ(ReadFile(stores.path), std::string(4096, 'n'));
    EXPECT_FALSE(scheduler.IsUnsaved());
}

TEST(SaveScheduler, OneFailingFileDoesNotStopTheOthers) {
    std::vector<std::string> written;
    CSaveScheduler scheduler(
        [] {
            return CSaveBatch{{"/x/data.ini", "d"}, {"/x/links.dat", "l"}};
        },
        [&](const CSaveFile& file) {
            written.push_back(file.path);
            CSaveResult r;
            r.m_strPath = file.path;
            if (file.path == "/x/data.ini") {
                r.m_bOk = false;
                r.m_strError = "Keine Berechtigung";
            }
            return r;
        });
    scheduler.Changed();
    const CSaveResult result = scheduler.FlushNow();
    EXPECT_FALSE(result.m_bOk);
    EXPECT_EQ(result.m_strPath, "/x/data.ini");
    EXPECT_EQ(result.m_strError, "Keine Berechtigung");
    EXPECT_EQ(written, (std::vector<std::string>{"/x/data.ini", "/x/links.dat"}));
}

TEST(SaveScheduler, FlushNowWaitsForTheWriteInFlightThenSavesTheRest) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> active{0}, mostActive{0}, calls{0};
    std::atomic<bool> entered{false};
    std::vector<std::string> contents;  // in write order; writes never overlap (checked)
    std::mutex contentsMutex;
    FakeStores stores{"/mem/links.dat"};
    CSaveScheduler scheduler(std::ref(stores), [&](const CSaveFile& file) {
        const int now = ++active;
        mostActive = std::max(mostActive.load(), now);
        if (++calls == 1) {
            entered = true;
            released.wait();
        }
        {
            std::lock_guard<std::mutex> lock(contentsMutex);
            contents.push_back(file.bytes);
        }
        --active;
        return CSaveResult{true, file.path, ""};
    });
    scheduler.SetIntervals(0, 0);

    stores.state = 1;
    scheduler.Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 5000));
    stores.state = 2;
    scheduler.Changed();  // the first write is still in flight
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    const CSaveResult result = scheduler.FlushNow();
    releaser.join();
    EXPECT_TRUE(result.m_bOk);
    EXPECT_FALSE(scheduler.IsUnsaved());
    QTest::qWait(50);  // the worker's late report changes nothing
    EXPECT_EQ(contents, (std::vector<std::string>{"state 1", "state 2"}));
    EXPECT_EQ(mostActive.load(), 1);
    EXPECT_EQ(stores.serialised, 2);
}

TEST(SaveScheduler, FlushNowSavesOnlyWhatIsPending) {
    QTemporaryDir dir;
    FakeStores stores{dir.filePath("links.dat").toStdString()};
    CSaveScheduler scheduler(std::ref(stores));
    scheduler.SetIntervals(10, 10);

    EXPECT_TRUE(scheduler.FlushNow().m_bOk);  // nothing changed: nothing written
    EXPECT_EQ(stores.serialised, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("links.dat")));

    stores.state = 7;
    scheduler.Changed();
    EXPECT_TRUE(scheduler.FlushNow().m_bOk);  // before the timer: written at once
    EXPECT_EQ(ReadFile(stores.path), "state 7");
    QTest::qWait(60);  // and the timer does not save it again
    EXPECT_EQ(stores.serialised, 1);
}

TEST(SaveScheduler, ChangesDuringAWriteAreSavedAfterIt) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false};
    std::string last;
    std::mutex lastMutex;
    FakeStores stores{"/mem/links.dat"};
    CSaveScheduler scheduler(std::ref(stores), [&](const CSaveFile& file) {
        if (++calls == 1) {
            entered = true;
            released.wait();
        }
        std::lock_guard<std::mutex> lock(lastMutex);
        last = file.bytes;
        return CSaveResult{true, file.path, ""};
    });
    scheduler.SetIntervals(0, 0);
    int finished = 0;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFinished, [&] { ++finished; });

    stores.state = 1;
    scheduler.Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 5000));
    for (int i = 2; i <= 5; ++i) {
        stores.state = i;
        scheduler.Changed();
        QTest::qWait(5);
    }
    EXPECT_EQ(stores.serialised, 1);  // no second batch while the first is on its way
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 5000));
    EXPECT_EQ(stores.serialised, 2);
    std::lock_guard<std::mutex> lock(lastMutex);
    EXPECT_EQ(last, "state 5");
}

TEST(SaveScheduler, TheSameFailureIsReportedAgainOnlyAfterASuccess) {
    // Each entry: what the next write returns ("" = success).
    std::vector<std::string> outcomes = {"Kein Platz", "Kein Platz", "Zugriff verweigert", "",
                                         "Kein Platz"};
    size_t next = 0;
    CSaveScheduler scheduler(
        [] {
            return CSaveBatch{{"/x/links.dat", "l"}};
        },
        [&](const CSaveFile& file) {
            const std::string& error = outcomes[next++];
            return CSaveResult{error.empty(), file.path, error};
        });
    scheduler.SetIntervals(0, 0);
    std::vector<std::string> reported;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFailed,
                     [&](const CSaveResult& r) { reported.push_back(r.m_strError); });
    int finished = 0;
    QObject::connect(&scheduler, &CSaveScheduler::SaveFinished, [&] { ++finished; });

    for (size_t i = 1; i <= outcomes.size(); ++i) {
        scheduler.Changed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished == int(i); }, 5000));
    }
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Kein Platz", "Zugriff verweigert", "Kein Platz"}));
}

namespace {

// Stores serialised a few items per call, as the window does with a long link list.
struct SlicedStores {
    std::string path;
    std::vector<int> items;
    std::size_t slice = 2;
    std::size_t pos = 0;
    int calls = 0;
    bool operator()(CSaveBatch& batch) {
        ++calls;
        if (batch.empty()) {
            batch.push_back({path, {}});
            pos = 0;
        }
        for (std::size_t end = std::min(pos + slice, items.size()); pos < end; ++pos) {
            batch[0].bytes += std::to_string(items[pos]) + ";";
        }
        return pos == items.size();
    }
};

}  // namespace

TEST(SaveScheduler, SlicedSerialisingLetsEventsRunBetweenSlices) {
    QTemporaryDir dir;
    SlicedStores stores{dir.filePath("links.dat").toStdString(), {1, 2, 3, 4, 5, 6, 7}};
    std::unique_ptr<CSaveScheduler> scheduler = CSaveScheduler::InSlices(std::ref(stores));
    scheduler->SetIntervals(0, 0);
    int finished = 0;
    QObject::connect(scheduler.get(), &CSaveScheduler::SaveFinished, [&] { ++finished; });

    // A zero timer started with the save runs before the save is complete: the window is
    // not held for the whole list.
    int ticksDuringSave = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (stores.calls > 0 && finished == 0) ++ticksDuringSave;
    });
    tick.start(0);
    scheduler->Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    tick.stop();
    EXPECT_EQ(stores.calls, 4);
    EXPECT_GT(ticksDuringSave, 0);
    EXPECT_EQ(ReadFile(stores.path), "1;2;3;4;5;6;7;");

    // A change while the slices are serialised is saved by the next save.
    stores.slice = 1;
    scheduler->Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stores.calls > 5; }, 5000));
    stores.items.push_back(8);
    scheduler->Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 3; }, 5000));
    EXPECT_EQ(ReadFile(stores.path), "1;2;3;4;5;6;7;8;");
    EXPECT_FALSE(scheduler->IsUnsaved());
}

TEST(SaveScheduler, FlushNowDuringSlicedSerialisingWritesEverything) {
    QTemporaryDir dir;
    SlicedStores stores{dir.filePath("links.dat").toStdString(), {1, 2, 3, 4, 5}};
    stores.slice = 1;
    std::unique_ptr<CSaveScheduler> scheduler = CSaveScheduler::InSlices(std::ref(stores));
    scheduler->SetIntervals(0, 0);
    scheduler->Changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stores.calls >= 2; }, 5000));
    stores.items.push_back(6);
    EXPECT_TRUE(scheduler->FlushNow().m_bOk);
    EXPECT_EQ(ReadFile(stores.path), "1;2;3;4;5;6;");
    EXPECT_FALSE(scheduler->IsUnsaved());
    // The slices of the save that FlushNow took over do not run on afterwards.
    const int calls = stores.calls;
    QTest::qWait(50);
    EXPECT_EQ(stores.calls, calls);
}
