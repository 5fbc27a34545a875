// Coalescing of saves on the UI thread, the full saves of links.dat in slices, and the
// worker that writes the files in the order the UI thread handed them over.
#include "app/SaveScheduler.h"

#include <algorithm>
#include <chrono>

namespace {

// Adds the time of its own life to a sum of seconds.
class CUiTime {
public:
    explicit CUiTime(double& sum) : m_sum(sum), m_start(std::chrono::steady_clock::now()) {}
    ~CUiTime() {
        m_sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    double& m_sum;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

CSaveScheduler::CSaveScheduler(CSources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early, which would crowd two saves into one gap.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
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

void CSaveScheduler::Start(std::unique_ptr<ISaveTarget> target, const CJournalFile::CStart& start,
                           std::uint64_t linksBytes) {
    WaitIdle();
    m_target = std::move(target);
    m_links = CLinksBacklog{};
    m_links.m_nLinksBytes = linksBytes;
    m_links.m_nJournalBytes = start.m_eState == CJournalFile::CStart::kOpen ? start.m_nSize : 0;
    // The files do not hold the list (no links.dat, or a journal that needs one first).
    m_links.m_bFullSaveNeeded = start.m_eState == CJournalFile::CStart::kStale;
    if (m_links.m_bFullSaveNeeded) m_links.m_tUncoveredSince = Now();
    Schedule();
}

void CSaveScheduler::SettingsChanged() {
    if (m_bOff) return;
    m_bSettingsDirty = true;
    if (m_tSettingsSince < 0) m_tSettingsSince = Now();
    // A change of the user's is worth a try even while a failure is waited out.
    m_tNoSettingsBefore = -1;
    Schedule();
}

void CSaveScheduler::LinksChanged(const std::function<bool(std::string& records)>& records) {
    if (m_bOff) return;
    const CUiTime time(m_figures.m_dUiSeconds);
    const std::size_t before = m_links.m_pending.size();
    if (!records(m_links.m_pending)) {
        m_links.m_pending.resize(before);
        LinksRewritten();
        return;
    }
    if (m_links.m_tPendingSince < 0 && m_links.m_pending.size() > before) {
        m_links.m_tPendingSince = Now();
    }
    Schedule();
}

void CSaveScheduler::HandPendingRecords() {
    CJob job = CJob::Of(CJob::kRecords, m_links.m_tPendingSince);
    job.m_records = std::move(m_links.m_pending);
    Hand(std::move(job));
    m_links.m_pending.clear();
    m_links.m_tPendingSince = -1;
}

void CSaveScheduler::LinksRewritten() {
    if (m_target == nullptr || m_bOff) return;  // before the stores were read nothing changed
    // The records so far still go to the journal; after them it cannot follow the list.
    if (!m_links.m_pending.empty()) HandPendingRecords();
    Hand(CJob::Of(CJob::kBreak));
    m_links.m_bFullSaveNeeded = true;
    if (m_links.m_tUncoveredSince < 0) m_links.m_tUncoveredSince = Now();
    Schedule();
}

bool CSaveScheduler::IsUnsaved() const {
    return m_bSettingsDirty || !m_links.m_pending.empty() || m_links.m_bFullSaveNeeded ||
           m_eFold != EFold::kIdle || m_nJobsOut > 0;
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

bool CSaveScheduler::SettingsDue() const {
    return m_bSettingsDirty && (m_tNoSettingsBefore < 0 || Now() >= m_tNoSettingsBefore);
}

void CSaveScheduler::Schedule() {
    if (m_target == nullptr) {
        return;
    }
    const bool due =
        SettingsDue() || !m_links.m_pending.empty() || (m_eFold == EFold::kIdle && FoldDue());
    if (due) {
        // A save is on its way already, unless the timer only waits out a failure.
        if (m_timer.isActive() && !m_bWaitingOut) {
            return;
        }
        m_bWaitingOut = false;
        m_timer.start(DelayBeforeSave(Now(), m_iLastSaveStart, m_iFirstDelayMs, m_iMinGapMs));
        return;
    }
    if (m_timer.isActive()) {
        return;
    }
    // Waiting out a failure: back when the wait is over, with or without a change meanwhile,
    // so that the stores are saved again as soon as the disk takes them.
    qint64 until = -1;
    auto waitFor = [&](qint64 at) {
        if (at >= 0 && (until < 0 || at < until)) until = at;
    };
    if (m_bSettingsDirty) waitFor(m_tNoSettingsBefore);
    if (m_eFold == EFold::kIdle && m_links.m_bFullSaveNeeded) waitFor(m_tNoFoldBefore);
    if (until >= 0) {
        m_bWaitingOut = true;
        m_timer.start(static_cast<int>(std::max<qint64>(until - Now(), 1)));
    }
}

bool CSaveScheduler::FoldDue() const {
    if (m_tNoFoldBefore >= 0 && Now() < m_tNoFoldBefore) return false;
    const std::uint64_t at =
        m_nFoldAt > 0 ? m_nFoldAt : std::max(m_links.m_nLinksBytes, kFoldFloorBytes);
    return m_links.m_bFullSaveNeeded || m_links.m_nJournalBytes >= at;
}

void CSaveScheduler::Tick() {
    if (m_target == nullptr) return;
    const CUiTime time(m_figures.m_dUiSeconds);
    m_bWaitingOut = false;
    m_iLastSaveStart = Now();
    if (SettingsDue()) {
        m_bSettingsDirty = false;
        CSaveFile file;
        if (m_sources.m_settings(file)) {
            CJob job = CJob::Of(CJob::kSettings, m_tSettingsSince);
            job.m_file = std::move(file);
            Hand(std::move(job));
        }
        m_tSettingsSince = -1;
    }
    if (!m_links.m_pending.empty()) {
        m_links.m_nJournalBytes += m_links.m_pending.size();
        HandPendingRecords();
    }
    if (m_eFold == EFold::kIdle && FoldDue()) {
        StartFold();
    } else {
        Schedule();  // a failure waited out: come back when the wait is over
    }
}

void CSaveScheduler::StartFold() {
    // From here on the slices serialise the list; the save thread keeps every record made
    // from now on for the journal that follows the new links.dat.
    Hand(CJob::Of(CJob::kBeginFold));
    m_links.m_bFullSaveNeeded = false;
    m_eFold = EFold::kBuilding;
    m_tFoldBegan = Now();
    m_foldPieces.clear();
    ContinueFold(++m_iFoldGeneration);
}

void CSaveScheduler::ContinueFold(unsigned generation) {
    if (m_eFold != EFold::kBuilding || generation != m_iFoldGeneration) {
        return;  // FlushNow took this save over
    }
    EStep step;
    {
        const CUiTime time(m_figures.m_dUiSeconds);
        step = m_sources.m_linksStep(m_foldPieces);
    }
    switch (step) {
        case EStep::kMore:
            // Let the window handle its events before the next slice.
            QTimer::singleShot(0, this, [this, generation] { ContinueFold(generation); });
            return;
        case EStep::kWhole: {
            m_eFold = EFold::kWriting;
            m_links.m_nHandedSinceFold = 0;
            CJob job = CJob::Of(CJob::kFold, m_tFoldBegan);
            job.m_pieces = std::move(m_foldPieces);
            Hand(std::move(job));
            m_foldPieces.clear();
            return;
        }
        case EStep::kListReset:
            // The journal holds the reset; a full save may begin again later.
            m_eFold = EFold::kIdle;
            m_links.m_bFullSaveNeeded = true;
            Schedule();
            return;
        case EStep::kTooLong:
            m_eFold = EFold::kIdle;
            m_tNoFoldBefore = Now() + m_iRetryGapMs;
            m_foldPieces.clear();
            return;
    }
}

void CSaveScheduler::Hand(CJob job) {
    ++m_nJobsOut;
    if (job.m_eKind == CJob::kRecords && m_eFold == EFold::kWriting) {
        m_links.m_nHandedSinceFold += job.m_records.size();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_cond.notify_all();
}

void CSaveScheduler::NoteWait(qint64 since) {
    if (since < 0) return;
    const double wait = static_cast<double>(Now() - since) / 1000.0;
    if (wait > m_figures.m_dLongestWaitSeconds) m_figures.m_dLongestWaitSeconds = wait;
}

void CSaveScheduler::Absorb(const CDone& done) {
    --m_nJobsOut;
    switch (done.m_eKind) {
        case CJob::kSettings:
            if (!done.m_result.m_bOk) {
                // Tried again after the wait, at the next change, or at the end.
                m_bSettingsDirty = true;
                m_tNoSettingsBefore = Now() + m_iRetryGapMs;
                if (done.m_tOldest >= 0 &&
                    (m_tSettingsSince < 0 || done.m_tOldest < m_tSettingsSince)) {
                    m_tSettingsSince = done.m_tOldest;
                }
                NoteFailure(EStore::kSettings, done.m_result, true);
            } else {
                NoteWritten(EStore::kSettings);
            }
            break;
        case CJob::kRecords:
            if (!done.m_result.m_bOk) {
                // The journal's end is unknown now: only a full save holds these.
                m_links.m_bFullSaveNeeded = true;
                if (m_links.m_tUncoveredSince < 0) m_links.m_tUncoveredSince = done.m_tOldest;
                NoteFailure(EStore::kList, done.m_result, true);
            } else if (done.m_bWritten) {
                NoteWait(done.m_tOldest);
                // The journal took them; links.dat, if it failed, still does.
                NoteWritten(EStore::kList, done.m_result.m_strPath);
            } else if (m_links.m_tUncoveredSince < 0 ||
                       done.m_tOldest < m_links.m_tUncoveredSince) {
                m_links.m_tUncoveredSince = done.m_tOldest;  // a full save will hold them
            }
            break;
        case CJob::kFold:
            m_eFold = EFold::kIdle;
            if (done.m_result.m_bOk) {
                ++m_figures.m_nFullSaves;
                m_links.m_nLinksBytes = done.m_fold.m_nLinksBytes;
                m_links.m_nJournalBytes = done.m_fold.m_nJournalBytes + m_links.m_nHandedSinceFold;
                m_tNoFoldBefore = -1;
                // Changes made before this save began are in links.dat now.
                if (m_links.m_tUncoveredSince >= 0 && m_links.m_tUncoveredSince <= done.m_tOldest) {
                    NoteWait(m_links.m_tUncoveredSince);
                    m_links.m_tUncoveredSince = -1;
                }
                // links.dat and the journal after it are as they should be.
                NoteWritten(EStore::kList);
            } else {
                m_links.m_bFullSaveNeeded = true;
                m_tNoFoldBefore = Now() + m_iRetryGapMs;
                NoteFailure(EStore::kList, done.m_result, true);
            }
            break;
        case CJob::kBreak:
        case CJob::kBeginFold:
            break;
    }
}

QDateTime CSaveScheduler::WallTime(qint64 at) const {
    return QDateTime::currentDateTime().addMSecs(at - Now());
}

void CSaveScheduler::NoteFailure(EStore store, const CSaveResult& result, bool tell) {
    (store == EStore::kSettings ? m_bSettingsFailed : m_bListFailed) = true;
    for (CFailing& f : m_failing) {
        if (f.m_result.m_strPath == result.m_strPath) {
            // The same file again (the disk is still full) is no news, whatever the reason
            // now: one message box, not one per try, stacking up while the first is open.
            f.m_result = result;
            return;
        }
    }
    m_failing.push_back(CFailing{store, result, QDateTime::currentDateTime()});
    if (tell) emit SaveFailed(result);
}

void CSaveScheduler::NoteWritten(EStore store, const std::string& path) {
    if (m_failing.empty()) return;
    m_failing.erase(std::remove_if(m_failing.begin(), m_failing.end(),
                                   [&](const CFailing& f) {
                                       return f.m_eStore == store &&
                                              (path.empty() || f.m_result.m_strPath == path);
                                   }),
                    m_failing.end());
    if (!m_failing.empty()) return;
    const bool settings = m_bSettingsFailed;
    const bool list = m_bListFailed;
    m_bSettingsFailed = false;
    m_bListFailed = false;
    emit SavedAgain(settings, list);
}

void CSaveScheduler::TakeFinished() {
    std::deque<CDone> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done.swap(m_done);
    }
    for (const CDone& d : done) Absorb(d);
    Schedule();
}

void CSaveScheduler::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_jobs.empty() && !m_bRunning; });
    std::deque<CDone> done;
    done.swap(m_done);
    lock.unlock();
    for (const CDone& d : done) Absorb(d);
}

CSaveResult CSaveScheduler::FlushNow(CFlushReport* report) {
    m_timer.stop();
    // A full save half serialised: dropped, the whole list is written below at once.
    if (m_eFold == EFold::kBuilding) {
        m_eFold = EFold::kIdle;
        m_foldPieces.clear();
        ++m_iFoldGeneration;
    }
    WaitIdle();
    CFlushReport local;
    CFlushReport& out = report != nullptr ? *report : local;
    out = CFlushReport{};
    if (m_target == nullptr) {
        return CSaveResult{};
    }
    // The save thread is idle: everything below runs here, in order.
    m_iLastSaveStart = Now();
    auto failed = [&](EStore store, const CSaveResult& r) {
        out.m_failures.push_back(r);
        NoteFailure(store, r, false);
    };
    const qint64 settingsSince = m_bSettingsDirty ? m_tSettingsSince : -1;
    m_bSettingsDirty = false;
    CSaveFile settings;
    if (m_sources.m_settings(settings)) {
        const CSaveResult r = m_target->WriteSettings(settings);
        m_bSettingsDirty = !r.m_bOk;
        if (r.m_bOk) {
            m_tSettingsSince = -1;
            NoteWritten(EStore::kSettings);
        } else {
            failed(EStore::kSettings, r);
            m_tNoSettingsBefore = Now() + m_iRetryGapMs;
            if (settingsSince >= 0) out.m_settingsLostSince = WallTime(settingsSince);
        }
    }
    std::vector<std::string> pieces;
    EStep step;
    while ((step = m_sources.m_linksStep(pieces)) == EStep::kMore) {
    }
    bool linksWritten = false;
    if (step == EStep::kWhole) {
        const CJournalFile::CFold fold = m_target->Fold(pieces, true);
        if (fold.m_result.m_bOk) {
            linksWritten = true;
            m_links = CLinksBacklog{};
            m_links.m_nLinksBytes = fold.m_nLinksBytes;
            ++m_figures.m_nFullSaves;
            NoteWritten(EStore::kList);
        } else {
            failed(EStore::kList, fold.m_result);
        }
    }
    if (!linksWritten) {
        // links.dat stays as it was: the journal keeps the changes, if it can.
        qint64 lostSince = m_links.m_tUncoveredSince;
        if (!m_links.m_pending.empty()) {
            bool written = false;
            const CSaveResult r = m_target->AppendRecords(m_links.m_pending, written);
            if (!r.m_bOk) failed(EStore::kList, r);
            if (r.m_bOk && written) {
                m_links.m_nJournalBytes += m_links.m_pending.size();
                m_links.m_pending.clear();
                m_links.m_tPendingSince = -1;
            } else if (lostSince < 0 || m_links.m_tPendingSince < lostSince) {
                lostSince = m_links.m_tPendingSince;
            }
        }
        m_links.m_bFullSaveNeeded = true;
        m_tNoFoldBefore = Now() + m_iRetryGapMs;
        if (lostSince >= 0) {
            out.m_listLostSince = WallTime(lostSince);
        } else {
            out.m_bListInJournal = m_links.m_nJournalBytes > 0;
        }
    }
    // A window that stays open after all (its user would not lose the changes) tries again
    // after the wait; one that ends goes before that.
    Schedule();
    return out.m_failures.empty() ? CSaveResult{} : out.m_failures.front();
}

CSaveScheduler::CDone CSaveScheduler::Run(CJob& job) {
    CDone done;
    done.m_eKind = job.m_eKind;
    done.m_tOldest = job.m_tOldest;
    switch (job.m_eKind) {
        case CJob::kSettings:
            done.m_result = m_target->WriteSettings(job.m_file);
            break;
        case CJob::kRecords:
            done.m_result = m_target->AppendRecords(job.m_records, done.m_bWritten);
            break;
        case CJob::kBreak:
            m_target->BreakJournal();
            break;
        case CJob::kBeginFold:
            m_target->BeginFold();
            break;
        case CJob::kFold:
            done.m_fold = m_target->Fold(job.m_pieces, false);
            done.m_result = done.m_fold.m_result;
            break;
    }
    return done;
}

void CSaveScheduler::WorkerLoop() {
    for (;;) {
        CJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [this] { return m_bQuit || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_bRunning = true;
        }
        CDone done = Run(job);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.push_back(std::move(done));
            m_bRunning = false;
        }
        m_cond.notify_all();
        // Queued to the UI thread; dropped by Qt if the scheduler is gone by then.
        QMetaObject::invokeMethod(
            this, [this] { TakeFinished(); }, Qt::QueuedConnection);
    }
}
