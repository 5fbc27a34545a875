// Coalescing of saves on the UI thread, and the worker that writes the files.
#include "app/SaveScheduler.h"

CSaveScheduler::CSaveScheduler(Serializer serialize, QObject* parent)
    : CSaveScheduler(
          std::move(serialize),
          [](const CSaveFile& file) { return WriteFileAtomically(file.path, file.bytes); },
          parent) {}

CSaveScheduler::CSaveScheduler(Serializer serialize, Writer writer, QObject* parent)
    : CSaveScheduler(StepSerializer([serialize = std::move(serialize)](CSaveBatch& batch) {
                         batch = serialize();
                         return true;
                     }),
                     std::move(writer), parent) {}

std::unique_ptr<CSaveScheduler> CSaveScheduler::InSlices(StepSerializer step, QObject* parent) {
    return std::make_unique<CSaveScheduler>(std::move(step), Writer([](const CSaveFile& file) {
                                                return WriteFileAtomically(file.path, file.bytes);
                                            }),
                                            parent);
}

CSaveScheduler::CSaveScheduler(StepSerializer step, Writer writer, QObject* parent)
    : QObject(parent), m_step(std::move(step)), m_write(std::move(writer)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early, which would crowd two saves into one gap.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_bInFlight && !m_bBuilding) {  // else the end of that save schedules again
            StartSave();
        }
    });
    m_clock.start();
    m_worker = std::thread([this] { WorkerLoop(); });
}

CSaveScheduler::~CSaveScheduler() {
    m_timer.stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_cond.notify_all();
    m_worker.join();
}

void CSaveScheduler::SetIntervals(int firstDelayMs, int minGapMs) {
    m_iFirstDelayMs = firstDelayMs < 0 ? 0 : firstDelayMs;
    m_iMinGapMs = minGapMs < 0 ? 0 : minGapMs;
}

void CSaveScheduler::Changed() {
    m_bChanged = true;
    Schedule();
}

bool CSaveScheduler::IsUnsaved() const {
    return m_bChanged || m_bFailed || m_bInFlight || m_bBuilding;
}

int CSaveScheduler::DelayBeforeSave(qint64 now, qint64 lastStart, int firstDelayMs, int minGapMs) {
    if (lastStart < 0) {
        return firstDelayMs;
    }
    const qint64 untilGap = lastStart + minGapMs - now;
    if (untilGap <= firstDelayMs) {
        return firstDelayMs;
    }
    return untilGap > minGapMs ? minGapMs : static_cast<int>(untilGap);
}

void CSaveScheduler::Schedule() {
    if (!m_bChanged || m_bInFlight || m_bBuilding || m_timer.isActive()) {
        return;
    }
    m_timer.start(
        DelayBeforeSave(m_clock.elapsed(), m_iLastSaveStart, m_iFirstDelayMs, m_iMinGapMs));
}

void CSaveScheduler::StartSave() {
    // Serialise here, on the UI thread, where the links and settings live; only bytes
    // cross to the worker. Changes made while the slices are serialised are saved next time.
    m_bChanged = false;
    m_bFailed = false;
    m_bBuilding = true;
    m_building.clear();
    m_iLastSaveStart = m_clock.elapsed();
    ContinueSerializing(++m_iBuildGeneration);
}

void CSaveScheduler::ContinueSerializing(unsigned generation) {
    if (!m_bBuilding || generation != m_iBuildGeneration) {
        return;  // FlushNow took this save over
    }
    if (!m_step(m_building)) {
        // Let the window handle its events before the next slice.
        QTimer::singleShot(0, this, [this, generation] { ContinueSerializing(generation); });
        return;
    }
    m_bBuilding = false;
    HandToWorker(std::move(m_building));
    m_building.clear();
}

CSaveBatch CSaveScheduler::SerializeAtOnce() {
    CSaveBatch batch;
    while (!m_step(batch)) {
    }
    return batch;
}

void CSaveScheduler::HandToWorker(CSaveBatch batch) {
    m_bInFlight = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::move(batch);
    }
    m_cond.notify_all();
}

bool CSaveScheduler::AbsorbFinished(CSaveResult& result) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_done) {
            return false;
        }
        result = std::move(*m_done);
        m_done.reset();
    }
    m_bInFlight = false;
    if (!result.m_bOk) {
        m_bFailed = true;
    }
    return true;
}

void CSaveScheduler::TakeFinished() {
    CSaveResult result;
    if (!AbsorbFinished(result)) {
        return;  // FlushNow took it already
    }
    if (result.m_bOk) {
        m_lastReported.reset();
    } else if (!m_lastReported || m_lastReported->m_strPath != result.m_strPath ||
               m_lastReported->m_strError != result.m_strError) {
        // The same failure again (the disk is still full) is not news: one message box, not
        // one per change, stacking up while the first is still open.
        m_lastReported = result;
        emit SaveFailed(result);
    }
    emit SaveFinished(result.m_bOk);
    // A failed save is not retried on its own (it would fail again every second); the next
    // change or FlushNow tries again. Changes made during the write are saved now.
    Schedule();
}

CSaveResult CSaveScheduler::FlushNow() {
    m_timer.stop();
    if (m_bBuilding) {
        // A save half serialised: drop its slices and serialise everything below at once.
        m_bBuilding = false;
        m_building.clear();
        m_bChanged = true;
    }
    CSaveResult result;
    if (m_bInFlight) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return m_done.has_value(); });
        lock.unlock();
        AbsorbFinished(result);
    }
    if (!m_bChanged && !m_bFailed) {
        return result;
    }
    CSaveBatch batch = SerializeAtOnce();
    m_bChanged = false;
    m_iLastSaveStart = m_clock.elapsed();
    // The worker is idle (its one job is done), so this write cannot overlap another.
    result = WriteBatch(batch);
    m_bFailed = !result.m_bOk;
    if (result.m_bOk) {
        m_lastReported.reset();
    }
    return result;
}

CSaveResult CSaveScheduler::WriteBatch(CSaveBatch& batch) const {
    CSaveResult first;
    for (CSaveFile& file : batch) {
        if (!file.tail.empty()) {
            std::size_t size = file.bytes.size();
            for (const std::string& piece : file.tail) size += piece.size();
            file.bytes.reserve(size);
            for (const std::string& piece : file.tail) file.bytes += piece;
            file.tail.clear();
        }
        // Go on with the other files after a failure: each one written keeps its data.
        CSaveResult result = m_write(file);
        if (!result.m_bOk && first.m_bOk) {
            first = std::move(result);
        }
    }
    return first;
}

void CSaveScheduler::WorkerLoop() {
    for (;;) {
        CSaveBatch batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_bQuit || m_job.has_value(); });
            if (!m_job) {
                return;
            }
            batch = std::move(*m_job);
            m_job.reset();
        }
        CSaveResult result = WriteBatch(batch);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = std::move(result);
        }
        m_cond.notify_all();
        // Queued to the UI thread; dropped by Qt if the scheduler is gone by then.
        QMetaObject::invokeMethod(
            this, [this] { TakeFinished(); }, Qt::QueuedConnection);
    }
}
