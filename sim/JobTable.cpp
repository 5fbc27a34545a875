// The simulated download jobs.
#include "sim/JobTable.h"

#include <fnmatch.h>

// Holds the simulated jobs and works out their progress only when asked: nothing runs in the
// background, and a job is little more than a URL and a start time. Start and Renew append,
// Restart resets the start time, and no job is removed, so an ID stays valid for the table's life.
// Report derives state, percentage and size from nowMs, and Counts asks Report for each job, so
// the two agree for the same nowMs.
CJobTable::CJobTable(int durationMs, long long size, std::string failPattern, std::string failText)
    : m_iDurationMs(durationMs),
      m_llSize(size),
      m_strFailPattern(std::move(failPattern)),
      m_strFailText(std::move(failText)) {}

std::string CJobTable::FileNameOf(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    const size_t last = path.find_last_of('/');
    std::string name = last == std::string::npos ? path : path.substr(last + 1);
    return name.empty() ? "index.html" : name;
}

int CJobTable::Start(const std::string& url, const std::string& dir, int64_t nowMs) {
    Job job;
    job.strURL = url;
    job.strDir = dir;
    job.strFileName = FileNameOf(url);
    job.llStartMs = nowMs;
    job.bEmpty = url.empty();
    // Decided once, at the start; Restart keeps it. With no flags set, * also matches slashes, so
    // *fail* finds the word anywhere in the URL.
    job.bFails =
        !m_strFailPattern.empty() && fnmatch(m_strFailPattern.c_str(), url.c_str(), 0) == 0;
    m_jobs.push_back(std::move(job));
    return static_cast<int>(m_jobs.size());
}

bool CJobTable::Restart(int id, int64_t nowMs) {
    if (id < 1 || static_cast<size_t>(id) > m_jobs.size()) return false;
    m_jobs[id - 1].llStartMs = nowMs;
    return true;
}

int CJobTable::Renew(int id, int64_t nowMs) {
    if (id < 1 || static_cast<size_t>(id) > m_jobs.size()) return 0;
    // A copy, so the strings handed to Start do not depend on the vector, whose elements move when
    // push_back makes it grow.
    const Job old = m_jobs[id - 1];
    return Start(old.strURL, old.strDir, nowMs);
}

CJobReport CJobTable::Report(int id, int64_t nowMs) const {
    CJobReport report;
    report.iID = id;
    if (id < 1 || static_cast<size_t>(id) > m_jobs.size()) {
        // An id this server never gave (or gave before a restart): finished with an error,
        // so the client shows the failure and stops asking.
        report.strState = "finished";
        report.strError = "unknown job";
        return report;
    }
    const Job& job = m_jobs[id - 1];
    report.bKnown = true;
    report.strFileName = job.strFileName;
    report.strError = "no error";
    if (job.bEmpty) {
        report.strState = "finished";
        report.strError = "empty URL";
        return report;
    }
    // A failing download breaks off half way through.
    const int64_t end = job.bFails ? m_iDurationMs / 2 : m_iDurationMs;
    // A nowMs before the start counts as no time passed, which keeps percentage and size from
    // going negative.
    const int64_t elapsed = nowMs - job.llStartMs < 0 ? 0 : nowMs - job.llStartMs;
    if (elapsed >= end) {
        report.strState = "finished";
        report.iPercent = job.bFails ? 50 : 100;
        report.llSize = job.bFails ? m_llSize / 2 : m_llSize;
        if (job.bFails) report.strError = m_strFailText;
        return report;
    }
    report.strState = "downloading";
    // Measured against the full duration for failing jobs too. With 8000 ms and 2000000 bytes,
    // 2000 ms give 25% and 500000 bytes; a failing job reaches 49% at 3999 ms and ends at 4000 ms
    // with 50% and 1000000 bytes.
    report.iPercent = m_iDurationMs > 0 ? static_cast<int>(elapsed * 100 / m_iDurationMs) : 100;
    report.llSize = m_iDurationMs > 0 ? m_llSize * elapsed / m_iDurationMs : m_llSize;
    return report;
}

CJobCounts CJobTable::Counts(int64_t nowMs) const {
    CJobCounts counts;
    for (size_t i = 0; i < m_jobs.size(); ++i) {
        if (Report(static_cast<int>(i + 1), nowMs).strState == "finished")
            ++counts.iFinished;
        else
            ++counts.iDownloading;
    }
    return counts;
}
