// The query's job: a copy of the list's pointers and classes, the worker thread that computes
// the rows, and the hand-over of its result to the UI thread.
#include "app/ListQueryRunner.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

#include "model/StoreReader.h"

struct CListQueryRunner::CJob {
    CListQuery m_query;
    std::vector<const CLink*> m_links;
    std::vector<std::uint8_t> m_classes;
    CReportKeys m_keys;
    std::size_t m_nKeysTaken = 0;
    std::atomic<bool> m_bCancelled{false};
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
    unsigned m_uGeneration = 0;
};

CListQueryRunner::CListQueryRunner(const CLinkArray& links, CDone done, QObject* parent)
    : QObject(parent), m_links(links), m_done(std::move(done)) {
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, [this] { TakeKeys(); });
}

CListQueryRunner::~CListQueryRunner() {
    Stop();
}

void CListQueryRunner::Start(const CListQuery& query, const std::vector<std::uint8_t>& classes) {
    Cancel();
    auto job = std::make_shared<CJob>();
    job->m_query = query;
    job->m_uGeneration = ++m_uGeneration;
    // The pointers stay valid while the job runs: links go only after Stop().
    job->m_links.swap(m_spare);
    const std::size_t valid = std::min(m_nSpareValid, m_links.size());
    m_nSpareValid = 0;
    job->m_links.resize(m_links.size());
    const CLink** out = job->m_links.data();
    for (std::size_t i = valid; i < m_links.size(); ++i) out[i] = m_links[i].get();
    job->m_classes = classes;
    job->m_classes.resize(m_links.size());
    m_pJob = std::move(job);
    if (query.m_iSortColumn >= static_cast<int>(ESortColumn::kSize)) {
        TakeKeys();
    } else {
        Launch();
    }
}

void CListQueryRunner::TakeKeys() {
    if (!m_pJob) return;
    CJob& job = *m_pJob;
    const std::size_t n = job.m_links.size();
    const std::size_t to = std::min(n, job.m_nKeysTaken + kKeySlice);
    // The list only grows between slices (removals stop the job first): the first n links
    // are those of the copy.
    job.m_keys.Take(m_links, job.m_nKeysTaken, to,
                    static_cast<ESortColumn>(job.m_query.m_iSortColumn));
    job.m_nKeysTaken = to;
    if (to < n) {
        m_slices.start();
        return;
    }
    Launch();
}

void CListQueryRunner::Launch() {
    std::shared_ptr<CJob> job = m_pJob;
    QPointer<CListQueryRunner> self(this);
    job->m_thread = std::thread([job, self] {
        job->m_keys.Rank();
        std::vector<std::int32_t> rows;
        const bool whole = ComputeRows(job->m_links, job->m_classes, job->m_query, &job->m_keys,
                                       CStoreReader::DefaultThreads(), job->m_bCancelled, rows);
        std::vector<std::int32_t> inverse;
        if (whole) {
            inverse.assign(job->m_links.size(), -1);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                inverse[static_cast<std::size_t>(rows[r])] = static_cast<std::int32_t>(r);
            }
        }
        job->m_bDone = true;
        if (!whole) return;
        // The runner lives on the UI thread; it is gone only after Stop() joined this thread.
        QMetaObject::invokeMethod(
            self.data(),
            [job, rows = std::move(rows), inverse = std::move(inverse), self]() mutable {
                if (self == nullptr || self->m_pJob != job || job->m_bCancelled) return;
                if (job->m_thread.joinable()) job->m_thread.join();
                self->m_pJob.reset();
                const std::size_t n = job->m_links.size();
                self->m_spare.swap(job->m_links);
                self->m_nSpareValid = n;
                self->m_done(std::move(rows), std::move(inverse), n);
            },
            Qt::QueuedConnection);
    });
}

void CListQueryRunner::Reap(bool all) {
    for (auto it = m_old.begin(); it != m_old.end();) {
        CJob& job = **it;
        if (all || job.m_bDone || !job.m_thread.joinable()) {
            if (job.m_thread.joinable()) job.m_thread.join();
            it = m_old.erase(it);
        } else {
            ++it;
        }
    }
}

void CListQueryRunner::Prepare() {
    m_spare.resize(m_links.size());
    for (std::size_t i = 0; i < m_links.size(); ++i) m_spare[i] = m_links[i].get();
    m_nSpareValid = m_links.size();
}

void CListQueryRunner::Cancel() {
    m_slices.stop();
    if (m_pJob) {
        m_pJob->m_bCancelled = true;
        m_old.push_back(std::move(m_pJob));
    }
    Reap(false);
}

void CListQueryRunner::Stop() {
    Cancel();
    Reap(true);
    // Links are about to go: the kept copy may name them.
    m_nSpareValid = 0;
}
