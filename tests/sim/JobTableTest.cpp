// A job's states over time: growing size, finished, failing URLs, a restart.
#include <gtest/gtest.h>

#include "sim/JobTable.h"

// Checks the job table with clock values passed in by hand, so no test has to wait. A job is
// started at a given time, and each report derives size, percentage and state from the time passed
// since then. A URL that matches the failure pattern ends at half the duration with the configured
// error text, and a restart counts from a new start time.
TEST(JobTable, StatesOverTime) {
    CJobTable jobs(1000, 2000, "*fail*", "host not found");
    const int ok = jobs.Start("http://h/a.iso", "/d", 100);
    const int bad = jobs.Start("http://h/fail/x", "", 100);
    struct Case {
        int id;
        int64_t now;
        const char* state;
        long long size;
        int percent;
        const char* error;
    } cases[] = {
        {ok, 100, "downloading", 0, 0, "no error"},
        {ok, 50, "downloading", 0, 0, "no error"},  // a clock before the start reads as 0
        {ok, 600, "downloading", 1000, 50, "no error"},
        {ok, 1099, "downloading", 1998, 99, "no error"},
        {ok, 1100, "finished", 2000, 100, "no error"},
        {ok, 99999, "finished", 2000, 100, "no error"},
        {bad, 500, "downloading", 800, 40, "no error"},
        {bad, 600, "finished", 1000, 50, "host not found"},
    };
    // At 1099 job ok has run 999 of 1000 ms: 1998 of 2000 bytes, and 99.9% is cut to 99, so 100
    // appears only once finished. Job bad ends at 600, after 500 ms, with 1000 bytes.
    for (const Case& c : cases) {
        const CJobReport r = jobs.Report(c.id, c.now);
        EXPECT_TRUE(r.bKnown);
        EXPECT_EQ(r.strState, c.state) << c.id << "@" << c.now;
        EXPECT_EQ(r.llSize, c.size) << c.id << "@" << c.now;
        EXPECT_EQ(r.iPercent, c.percent) << c.id << "@" << c.now;
        EXPECT_EQ(r.strError, c.error) << c.id << "@" << c.now;
    }
    // At 700 job ok has run 600 of its 1000 ms, while bad ended at 600.
    const CJobCounts counts = jobs.Counts(700);
    EXPECT_EQ(counts.iDownloading, 1);
    EXPECT_EQ(counts.iFinished, 1);

    ASSERT_TRUE(jobs.Restart(ok, 5000));
    EXPECT_EQ(jobs.Report(ok, 5000).strState, "downloading");
    EXPECT_EQ(jobs.Report(ok, 5000).llSize, 0);
    EXPECT_FALSE(jobs.Restart(0, 0));
    EXPECT_FALSE(jobs.Restart(3, 0));
    // Two jobs exist, so 0 and 3 are the numbers just outside the valid range.
    for (int id : {0, -1, 3}) {
        const CJobReport r = jobs.Report(id, 0);
        EXPECT_FALSE(r.bKnown);
        EXPECT_EQ(r.strState, "finished");
        EXPECT_EQ(r.strError, "unknown job");
    }
}

TEST(JobTable, ZeroDurationAndNoPattern) {
    // With no duration the job must be complete at its very start, with no time span to divide by.
    // The empty pattern matches nothing, so "fail" in the URL causes no error.
    CJobTable jobs(0, 10, "", "x");
    const int id = jobs.Start("http://h/fail", "", 0);
    EXPECT_EQ(jobs.Report(id, 0).strState, "finished");
    EXPECT_EQ(jobs.Report(id, 0).strError, "no error");
    EXPECT_EQ(jobs.Report(id, 0).llSize, 10);
}

TEST(JobTable, FileNames) {
    // Query and fragment have to go before the last slash is looked for, or "?x=/y#z" would give
    // "y#z". A URL with only a host must not yield the host as file name.
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/a/b/c.zip", "c.zip"},
        {"http://h/a/b/c.zip?x=/y#z", "c.zip"},
        {"http://h/", "index.html"},
        {"http://h", "index.html"},
        {"ftp://h/pub/file.tar.gz", "file.tar.gz"},
        {"plain.txt", "plain.txt"},
        {"", "index.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(CJobTable::FileNameOf(c.url), c.name) << c.url;
}
