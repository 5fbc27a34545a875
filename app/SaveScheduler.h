// Keeps the stores saved: soon after each change, at most about once a second, written on a
// worker thread so the window never waits for the disk. What is written follows the change,
// not the list: data.ini whole when the settings changed, the link list's changes appended
// to its journal, and links.dat written whole only when the journal has grown to the size
// of links.dat (or cannot hold a change), and at every exit.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/SaveTarget.h"
#include "model/JournalFile.h"

class CSaveScheduler : public QObject {
    Q_OBJECT

public:
    // One slice of links.dat written whole, on the UI thread: appends a bounded part to
    // `pieces` (empty: begin anew) and says how far it is.
    enum class EStep {
        kMore,       // call again (between events)
        kWhole,      // `pieces` hold the whole file
        kListReset,  // the list was reset under the slices: this full save is dropped
        kTooLong,    // a text too long for the format: links.dat stays as it is
    };
    struct CSources {
        // data.ini whole; false: nothing to write.
        std::function<bool(CSaveFile& file)> m_settings;
        std::function<EStep(std::vector<std::string>& pieces)> m_linksStep;
    };

    // What the saving has cost so far, for measurements.
    struct CFigures {
        double m_dUiSeconds = 0;           // on the UI thread: records, hand-overs, slices
        double m_dLongestWaitSeconds = 0;  // from a change to the disk holding it
        std::uint64_t m_nFullSaves = 0;
    };

    static constexpr int kFirstDelayMs = 100;
    static constexpr int kMinGapMs = 1000;
    // links.dat is written whole when the journal is as long as it, but not below this.
    static constexpr std::uint64_t kFoldFloorBytes = 4u << 20;
    // After a save failed, the next try of the same store waits this long (each would fail
    // the same way: a full disk, a folder gone).
    static constexpr int kRetryGapMs = 10000;

    // The two stores as the user knows them: the settings (data.ini) and the list (links.dat
    // with its journal).
    enum class EStore { kSettings, kList };
    // A file that could not be written, from its first failure until it is written again.
    struct CFailing {
        EStore m_eStore = EStore::kList;
        CSaveResult m_result;  // the latest failure: the file and the system's reason
        QDateTime m_since;     // the first failure
    };
    // What the end of the program could not save (FlushNow).
    struct CFlushReport {
        std::vector<CSaveResult> m_failures;  // every file that could not be written, in order
        // Changes that no file holds and that are lost with the program, from when on.
        QDateTime m_settingsLostSince;  // invalid: none
        QDateTime m_listLostSince;      // invalid: none
        // links.dat could not be written, but its journal holds every change of the list:
        // the next start applies it.
        bool m_bListInJournal = false;
        bool Ok() const { return m_failures.empty(); }
    };

    explicit CSaveScheduler(CSources sources, QObject* parent = nullptr);
    // Lets the work handed over finish; starts none. Call FlushNow first to save what is left.
    ~CSaveScheduler() override;

    // The delay before the first save after a quiet spell, and the least time between the
    // starts of two saves.
    void SetIntervals(int firstDelayMs, int minGapMs);
    // The journal's length that makes the next save a full one, for tests and measurements
    // (0: the length of links.dat, at least kFoldFloorBytes).
    void SetFoldThreshold(std::uint64_t bytes) { m_nFoldAt = bytes; }
    // Off: changes are not saved at all (FlushNow still writes), for measuring what saving
    // costs.
    void SetSavingOff(bool off) { m_bOff = off; }
    // The wait after a failure (kRetryGapMs), shorter for tests.
    void SetRetryGap(int ms) { m_iRetryGapMs = ms < 1 ? 1 : ms; }
    int RetryGap() const { return m_iRetryGapMs; }

    // After the stores were read: where they go, what the disk holds of the list
    // (model/JournalFile.h), and how long links.dat is. Nothing is saved before.
    void Start(std::unique_ptr<ISaveTarget> target, const CJournalFile::CStart& start,
               std::uint64_t linksBytes);

    // The settings changed: data.ini is written soon.
    void SettingsChanged();
    // The link list changed: `records` appends the journal's records of the change (false:
    // it could not, and links.dat is written whole instead). They reach the disk soon.
    void LinksChanged(const std::function<bool(std::string& records)>& records);
    // The list changed in a way not worth a journal (many links at once): links.dat is
    // written whole soon.
    void LinksRewritten();

    // For the end of the program: waits for the work handed over, then writes data.ini and
    // links.dat whole on this thread and removes the journal. Returns the first failure
    // (which file, the system's reason), and in `report` every one and what is lost with
    // them; reports them only here, not through SaveFailed. When links.dat could not be
    // written, the changes still go into the journal if they can.
    CSaveResult FlushNow(CFlushReport* report = nullptr);

    // True while a change has not yet reached the disk.
    bool IsUnsaved() const;
    // The files that cannot be written now, each until it is written again.
    const std::vector<CFailing>& Failing() const { return m_failing; }

    CFigures Figures() const { return m_figures; }

    // How long to wait, from `now`, before starting the next save, when the last one started
    // at `lastStart` (negative: never). Times in ms on one monotonic clock.
    static int DelayBeforeSave(qint64 now, qint64 lastStart, int firstDelayMs, int minGapMs);

signals:
    // A file of the background saving could not be written, and was written since it last
    // failed (or never failed): on the UI thread, once per file until it is written again,
    // however often it is tried meanwhile. What it held stays unsaved; it is tried again
    // after RetryGap(), or at the next change of the settings.
    void SaveFailed(const CSaveResult& failure);
    // Every file that failed has been written since: the stores hold everything again.
    // `settings` and `list` tell which of the two had failed.
    void SavedAgain(bool settings, bool list);

private:
    // Work for the save thread, done in the order handed over.
    struct CJob {
        enum EKind { kSettings, kRecords, kBreak, kBeginFold, kFold };
        EKind m_eKind = kRecords;
        CSaveFile m_file;                   // kSettings
        std::string m_records;              // kRecords
        std::vector<std::string> m_pieces;  // kFold
        qint64 m_tOldest = -1;              // the oldest change it holds (m_clock, ms)

        static CJob Of(EKind kind, qint64 oldest = -1) {
            CJob job;
            job.m_eKind = kind;
            job.m_tOldest = oldest;
            return job;
        }
    };
    struct CDone {
        CJob::EKind m_eKind = CJob::kRecords;
        CSaveResult m_result;
        bool m_bWritten = false;  // kRecords: on disk (not held back by a stale journal)
        CJournalFile::CFold m_fold;
        qint64 m_tOldest = -1;
    };
    // What the disk still lacks of the link list, on the UI thread.
    struct CLinksBacklog {
        std::string m_pending;           // records not yet handed over
        qint64 m_tPendingSince = -1;     // when the oldest of them was made
        bool m_bFullSaveNeeded = false;  // the journal does not hold the list
        qint64 m_tUncoveredSince = -1;   // the oldest change that only a full save will hold
        std::uint64_t m_nJournalBytes = 0;
        std::uint64_t m_nLinksBytes = 0;
        std::uint64_t m_nHandedSinceFold = 0;  // record bytes handed after the full save's job
    };
    // A full save of links.dat under way.
    enum class EFold { kIdle, kBuilding, kWriting };

    void Schedule();
    void Tick();
    void StartFold();
    void ContinueFold(unsigned generation);
    bool FoldDue() const;
    // data.ini is to be written and no failure is being waited out.
    bool SettingsDue() const;
    void Hand(CJob job);
    // The journal records gathered so far, to the save thread.
    void HandPendingRecords();
    void TakeFinished();
    void Absorb(const CDone& done);
    // A file of `store` failed: noted, and told when it is news.
    void NoteFailure(EStore store, const CSaveResult& result, bool tell);
    // Files were written: those of `store` (only the one at `path` when it is not empty) no
    // longer fail. Tells when none fails any more.
    void NoteWritten(EStore store, const std::string& path = {});
    QDateTime WallTime(qint64 at) const;
    void WaitIdle();
    void WorkerLoop();
    CDone Run(CJob& job);
    qint64 Now() const { return m_clock.elapsed(); }
    void NoteWait(qint64 since);

    CSources m_sources;
    std::unique_ptr<ISaveTarget> m_target;
    int m_iFirstDelayMs = kFirstDelayMs;
    int m_iMinGapMs = kMinGapMs;
    std::uint64_t m_nFoldAt = 0;
    bool m_bOff = false;

    // UI thread only.
    QTimer m_timer;
    bool m_bWaitingOut = false;  // the timer only waits for the end of a failure's wait
    QElapsedTimer m_clock;
    qint64 m_iLastSaveStart = -1;
    bool m_bSettingsDirty = false;
    qint64 m_tSettingsSince = -1;     // the oldest change of the settings not on disk
    qint64 m_tNoSettingsBefore = -1;  // after a failure: the next try not before this
    int m_iRetryGapMs = kRetryGapMs;
    CLinksBacklog m_links;
    EFold m_eFold = EFold::kIdle;
    unsigned m_iFoldGeneration = 0;  // tells a stale slice call from the current
    qint64 m_tFoldBegan = -1;
    qint64 m_tNoFoldBefore = -1;
    std::vector<std::string> m_foldPieces;
    std::size_t m_nJobsOut = 0;       // handed over, result not yet taken
    std::vector<CFailing> m_failing;  // the files that failed and were not written since
    bool m_bSettingsFailed = false;   // since the stores were last all written: which failed
    bool m_bListFailed = false;
    CFigures m_figures;

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<CJob> m_jobs;
    std::deque<CDone> m_done;
    bool m_bRunning = false;  // the worker is in a job
    bool m_bQuit = false;
    std::thread m_worker;
};
