// Keeps the stores saved: soon after each change, at most about once a second, written on a
// worker thread so the window never waits for the disk. What is written follows the change,
// not the list: data.ini whole when the settings changed, the link list's changes appended
// to its journal, and links.dat written whole only when the journal has grown to the size
// of links.dat (or cannot hold a change), and at every exit.
#pragma once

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
    // After a full save failed, the next one waits this long (each would fail the same way).
    static constexpr int kRetryGapMs = 10000;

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
    // (which file, the system's reason); reports it only here, not through SaveFailed. When
    // links.dat could not be written, the changes still go into the journal if they can.
    CSaveResult FlushNow();

    // True while a change has not yet reached the disk.
    bool IsUnsaved() const;

    CFigures Figures() const { return m_figures; }

    // How long to wait, from `now`, before starting the next save, when the last one started
    // at `lastStart` (negative: never). Times in ms on one monotonic clock.
    static int DelayBeforeSave(qint64 now, qint64 lastStart, int firstDelayMs, int minGapMs);

signals:
    // A save in the background failed; on the UI thread, once per failure: a later save
    // that fails on the same file for the same reason is reported again only after a save
    // succeeded in between. What it held stays unsaved and goes with a later save.
    void SaveFailed(const CSaveResult& failure);
    // A piece of background saving ended (ok or not).
    void SaveFinished(bool ok);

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
    void Hand(CJob job);
    // The journal records gathered so far, to the save thread.
    void HandPendingRecords();
    void TakeFinished();
    void Absorb(const CDone& done);
    void Report(const CSaveResult& result);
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
    QElapsedTimer m_clock;
    qint64 m_iLastSaveStart = -1;
    bool m_bSettingsDirty = false;
    CLinksBacklog m_links;
    EFold m_eFold = EFold::kIdle;
    unsigned m_iFoldGeneration = 0;  // tells a stale slice call from the current
    qint64 m_tFoldBegan = -1;
    qint64 m_tNoFoldBefore = -1;
    std::vector<std::string> m_foldPieces;
    std::size_t m_nJobsOut = 0;           // handed over, result not yet taken
    std::vector<CSaveResult> m_reported;  // the failures told of since the last success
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
