// The record of a request the connection has sent and whose reply it awaits, and the rule
// that tells whether a reply answers it. The protocol carries no request numbers, so this is
// all a reply can be matched by: the connection and the position it arrived at, its keyword
// and, where the request named a job, the job ID.
#pragma once

#include <cstdint>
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
    // the job ID the request names.
    int m_iLink = -1;
    int m_iJobID = 0;
    // The link was removed from the list while the request was out: its answer changes no
    // link, and m_iLink is the place of the link after it, where the batch goes on.
    bool m_bLinkGone = false;
    // The list the request was made for: a list reset starts another, and a reply to a
    // request of an earlier list is applied to nothing.
    unsigned m_uListGeneration = 0;
    // The connection the request went out on, and the bytes it had received by then.
    unsigned m_uSocket = 0;
    std::uint64_t m_uReceivedBefore = 0;

    static CRequestInFlight Login();
    static CRequestInFlight Command(const std::string& text);
    static CRequestInFlight Get(int link);
    static CRequestInFlight Reget(int link, int jobID);
    static CRequestInFlight Status(int link, int jobID);

    bool IsNone() const { return m_eKind == ERequest::None; }
    bool IsBatchRequest() const {
        return m_eKind == ERequest::Get || m_eKind == ERequest::Reget ||
               m_eKind == ERequest::Status;
    }

    // Whether the reply is this request's answer. Never a reply from another connection, one
    // whose first byte was received before the request went out, or the rest of a cut one.
    // Beyond that a reply without any of the grammar's keywords (an error text) answers any
    // request; otherwise its keyword must be the request's own: GET for a GET, REGET or STATUS
    // with the very job ID asked for, for a command the keyword its text begins with (and BYE,
    // the server's goodbye, answers any command).
    bool IsAnsweredBy(const CReplyFacts& reply) const;
};
