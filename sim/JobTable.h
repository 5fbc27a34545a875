// The simulated download jobs: each one goes from "downloading" to "finished" over a set
// time while its size grows, or ends with an error text when its URL matches the pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CJobReport {
    bool bKnown = false;
    int iID = 0;
    std::string strFileName;
    int iPercent = 0;
    long long llSize = 0;
    std::string strState;  // "downloading" or "finished"
    std::string strError;  // "no error" or the failure text
};

struct CJobCounts {
    int iDownloading = 0;
    int iFinished = 0;
};

class CJobTable {
public:
    CJobTable(int durationMs, long long size, std::string failPattern, std::string failText);

    // A new job for the URL, started at nowMs; returns its id (1, 2, 3, ...).
    int Start(const std::string& url, const std::string& dir, int64_t nowMs);
    // Starts a known job again from zero; false for an unknown id.
    bool Restart(int id, int64_t nowMs);
    // Starts a known job's URL again as a new job; its id, or 0 for an unknown id.
    int Renew(int id, int64_t nowMs);
    CJobReport Report(int id, int64_t nowMs) const;
    CJobCounts Counts(int64_t nowMs) const;
    size_t Size() const { return m_jobs.size(); }

    // The last segment of the URL's path, without query or fragment: the file's name.
    static std::string FileNameOf(const std::string& url);

private:
    struct Job {
        std::string strURL;
        std::string strDir;
        std::string strFileName;
        int64_t llStartMs = 0;
        bool bFails = false;
        bool bEmpty = false;
    };

    int m_iDurationMs;
    long long m_llSize;
    std::string m_strFailPattern;
    std::string m_strFailText;
    std::vector<Job> m_jobs;  // id - 1 is the index
};
