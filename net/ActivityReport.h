// What the server connection tells the window of its work, for the status line: how far a
// batch has come and how it ended, what a command waits for, and a request that got no
// answer in time.
#pragma once

#include <string>

struct CActivityReport {
    enum class EWork {
        Submission,  // the submission batch: a GET or REGET for each link to submit
        Status,      // the status batch: a STATUS for each unfinished link
        Command,     // one request of SendCommand kind 0
        Login,       // the login of a direct connection
    };
    enum class EState {
        // A batch is under way, m_iDone of its m_iTotal links done; a command awaits its
        // answer. Sent when a batch or command begins and, while a batch runs, at most
        // every kProgressIntervalMs.
        Running,
        // The batch went through all its links; the command's wait is over (answered, or
        // its connection went).
        Completed,
        // Submission: the server answered the GET or REGET of m_strLink with m_strAnswer,
        // which is no reply of that kind. The batch stopped at that link (a GET the server
        // refused may have made a job all the same, so nothing further is sent).
        Refused,
        // m_strAsked had no answer for m_iWaitedSeconds: the request's connection was ended,
        // so that no late answer is taken for a newer request's.
        NoAnswer,
        // The connection ended under the batch (the server closed it, BYE, Disconnect, a
        // proxy connection that failed or closed without a response).
        ConnectionEnded,
        // A request of the batch could not go out (the proxy envelope was refused, the
        // connection was broken), so the batch stopped.
        NotSent,
        // "reset Liste " ended the batch.
        ListReset,
    };

    EWork m_eWork = EWork::Command;
    EState m_eState = EState::Running;
    // Batches: links done (answered, or passed after an answer that reported nothing) and
    // links the batch goes over in all.
    int m_iDone = 0;
    int m_iTotal = 0;
    // Status batch: links whose answer was no report on their own job (an error text, or a
    // STATUS reply naming another job); they keep what they showed.
    int m_iUnreported = 0;
    bool m_bViaProxy = false;
    // Running command and NoAnswer: what was asked (never the password).
    std::string m_strAsked;
    int m_iWaitedSeconds = 0;
    // Refused: the link's URL and the server's answer.
    std::string m_strLink;
    std::string m_strAnswer;

    bool IsBatch() const { return m_eWork == EWork::Submission || m_eWork == EWork::Status; }
};
