// The record of a request the connection has sent and whose reply it awaits, and the rule
// that tells whether a reply answers it. The protocol carries no request numbers and the
// server answers in order, so a request is answered by the first reply that began to arrive
// after it went out, on its connection, whatever that reply says: only the rest of a cut
// reply and a late repeat of the answer before are passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/ReplyGrammar.h"

enum class ERequest {
    None,
    // "LOGIN": judged by HandleLoginReply, whatever the reply says.
    Login,
    // A command of SendCommand kind 0: the text the caller gave.
    Command,
    // The submission batch's GET or REGET for one link, the status batch's STATUS for one.
    Get,
    Reget,
    Status,
};

// What the rule needs to know of one reply.
struct CReplyFacts {
    // The connection it came on.
    unsigned m_uSocket = 0;
    // The bytes that connection had received before the reply's first byte.
    std::uint64_t m_uStart = 0;
    // The rest of a reply cut at its bound.
    bool m_bRest = false;
    EKeyword m_eKeyword = EKeyword::None;
    // Word 1 as a number: the job ID of GET, REGET and STATUS replies.
    int m_iJobID = 0;
};

struct CRequestInFlight {
    ERequest m_eKind = ERequest::None;
    // Command: the keyword its text begins with (None when it begins with none of them).
    EKeyword m_eKeyword = EKeyword::None;
    // Get, Reget and Status: the position of the link in the list, and for Reget and Status
    // the job ID the request names (for a command "STATUS n", n).
    int m_iLink = -1;
    int m_iJobID = 0;
    // The link was removed from the list while the request was out: its answer changes no
    // link, and m_iLink is the place of the link after it, where the batch goes on.
    bool m_bLinkGone = false;
    // What was asked, as the window may show it: the command's text, the batch request
    // without its options, "LOGIN" without user and password.
    std::string m_strAsked;
    // The list the request was made for: a list reset starts another, and a reply to a
    // request of an earlier list is applied to nothing.
    unsigned m_uListGeneration = 0;
    // The connection the request went out on, the bytes it had received by then, and when.
    unsigned m_uSocket = 0;
    std::uint64_t m_uReceivedBefore = 0;
    std::int64_t m_llSentAtMs = 0;
    // The job whose STATUS the request before this one on its connection asked for: a
    // STATUS reply for that job is a late repeat of the answer before, no answer to this.
    std::optional<int> m_previousStatusJob;

    static CRequestInFlight Login();
    static CRequestInFlight Command(const std::string& text);
    static CRequestInFlight Get(int link, const std::string& url);
    static CRequestInFlight Reget(int link, int jobID);
    static CRequestInFlight Status(int link, int jobID);

    bool IsNone() const { return m_eKind == ERequest::None; }
    bool IsBatchRequest() const {
        return m_eKind == ERequest::Get || m_eKind == ERequest::Reget ||
               m_eKind == ERequest::Status;
    }
    // The job whose STATUS this request asks for: a status batch's STATUS, or a command
    // that is a STATUS.
    std::optional<int> StatusJob() const;

    // Whether the reply is this request's answer: the first reply on its connection whose
    // first byte was received after the request went out, whatever its keyword and job ID.
    // Passed over are the rest of a cut reply and a late repeat of the answer before: a
    // STATUS reply naming the job the request before this one asked about, unless this one
    // asks about the same job.
    bool IsAnsweredBy(const CReplyFacts& reply) const;
};
