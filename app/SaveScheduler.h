// Saves the stores soon after each change, but at most about once a second, and writes the
// files on a worker thread so the window never waits for the disk.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/Stores.h"

// One file to write: its full path (file-system bytes) and its content. A serialiser that
// works in slices may put later slices into `tail`: they are joined to `bytes` on the worker
// thread, so no slice pays for copying the whole file when its buffer grows.
struct CSaveFile {
    std::string path;
    std::string bytes;
    std::vector<std::string> tail = {};
};
using CSaveBatch = std::vector<CSaveFile>;

class CSaveScheduler : public QObject {
    Q_OBJECT

public:
    // Called on the UI thread when a save is due: the stores as bytes, in the order they
    // are to be written.
    using Serializer = std::function<CSaveBatch()>;
    // The same in slices, for stores too large to serialise in one go without holding the
    // window: each call adds a bounded part to `batch` and returns true once it is complete.
    // The scheduler calls it again between events until then. A save always starts with an
    // empty batch, which tells the serializer to begin anew.
    using StepSerializer = std::function<bool(CSaveBatch& batch)>;
    // Writes one file; runs on the worker thread (or in FlushNow on the caller's).
    using Writer = std::function<CSaveResult(const CSaveFile&)>;

    static constexpr int kFirstDelayMs = 100;
    static constexpr int kMinGapMs = 1000;

    explicit CSaveScheduler(Serializer serialize, QObject* parent = nullptr);
    // The default writer is WriteFileAtomically (model/Stores.h): temporary file, fsync,
    // rename, so a failed save leaves the old file whole. Tests put their own in its place.
    CSaveScheduler(Serializer serialize, Writer writer, QObject* parent = nullptr);
    // Serialises in slices (see StepSerializer); the default writer as above.
    static std::unique_ptr<CSaveScheduler> InSlices(StepSerializer step, QObject* parent = nullptr);
    CSaveScheduler(StepSerializer step, Writer writer, QObject* parent = nullptr);
    // Lets a write in flight finish; starts none. Call FlushNow first to save what is left.
    ~CSaveScheduler() override;

    // The delay before the first save after a quiet spell, and the least time between the
    // starts of two saves.
    void SetIntervals(int firstDelayMs, int minGapMs);

    // Something in the stores changed: a save follows soon, coalesced with later changes.
    void Changed();

    // For shutdown: waits for a write in flight, then, if anything is unsaved (a change not
    // yet written, or a save that failed), serialises and writes at once on this thread.
    // Returns the outcome (CSaveResult of model/Stores.h: on failure the first file that
    // failed and the system's error text); reports it only here, not through SaveFailed.
    CSaveResult FlushNow();

    // True while a change has not yet reached the disk.
    bool IsUnsaved() const;

    // How long to wait, from `now`, before starting the next save, when the last one started
    // at `lastStart` (negative: never). Times in ms on one monotonic clock.
    static int DelayBeforeSave(qint64 now, qint64 lastStart, int firstDelayMs, int minGapMs);

signals:
    // A save in the background failed; on the UI thread, once per failure: a later save
    // that fails on the same file for the same reason is reported again only after a save
    // succeeded in between. The changes stay unsaved: the next Changed() or FlushNow() tries
    // again.
    void SaveFailed(const CSaveResult& failure);
    // A background save ended (ok or not); for callers that want to know the disk is current.
    void SaveFinished(bool ok);

private:
    void Schedule();
    void StartSave();
    void ContinueSerializing(unsigned generation);
    void HandToWorker(CSaveBatch batch);
    CSaveBatch SerializeAtOnce();
    void TakeFinished();
    bool AbsorbFinished(CSaveResult& result);
    CSaveResult WriteBatch(CSaveBatch& batch) const;
    void WorkerLoop();

    StepSerializer m_step;
    Writer m_write;
    int m_iFirstDelayMs = kFirstDelayMs;
    int m_iMinGapMs = kMinGapMs;

    // UI thread only.
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_iLastSaveStart = -1;
    bool m_bChanged = false;          // changed since the last serialising
    bool m_bFailed = false;           // the last write failed: its data is still unsaved
    bool m_bInFlight = false;         // a batch is with the worker
    bool m_bBuilding = false;         // a batch is being serialised in slices
    unsigned m_iBuildGeneration = 0;  // tells a stale slice call from the current
    CSaveBatch m_building;
    std::optional<CSaveResult> m_lastReported;  // the failure SaveFailed told of last

    // Shared with the worker, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::optional<CSaveBatch> m_job;
    std::optional<CSaveResult> m_done;
    bool m_bQuit = false;
    std::thread m_worker;
};
