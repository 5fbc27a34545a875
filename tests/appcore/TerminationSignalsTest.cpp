// The termination signals arrive as one Qt signal on the UI thread, and the handlers that
// were there before come back when the object goes.
#include "platform/TerminationSignals.h"

#include <signal.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(TerminationSignals, EachSignalBecomesACloseRequest) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        CTerminationSignals termination;
        ASSERT_TRUE(termination.IsInstalled());
        QSignalSpy requested(&termination, &CTerminationSignals::TerminationRequested);
        ASSERT_EQ(::kill(::getpid(), sig), 0);
        EXPECT_TRUE(requested.wait(5000));
        EXPECT_EQ(requested.count(), 1);
    }
}

TEST(TerminationSignals, SignalsArrivingTogetherMakeOneRequest) {
    CTerminationSignals termination;
    QSignalSpy requested(&termination, &CTerminationSignals::TerminationRequested);
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGHUP);
    ASSERT_TRUE(requested.wait(5000));
    QTest::qWait(20);
    EXPECT_EQ(requested.count(), 1);
}

TEST(TerminationSignals, OneOwnerAndTheOldHandlersComeBack) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        CTerminationSignals first;
        EXPECT_TRUE(first.IsInstalled());
        CTerminationSignals second;
        EXPECT_FALSE(second.IsInstalled());
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    struct sigaction term {};
    ::sigaction(SIGTERM, nullptr, &term);
    EXPECT_EQ(term.sa_handler, SIG_DFL);
    ::sigaction(SIGHUP, &before, nullptr);

    // After the first owner is gone a new one can take over.
    CTerminationSignals again;
    EXPECT_TRUE(again.IsInstalled());
}
