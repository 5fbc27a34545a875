// The request record and the rule that matches a reply to it.
#include "net/RequestInFlight.h"

#include <cstddef>

CRequestInFlight CRequestInFlight::Login() {
    CRequestInFlight request;
    request.m_eKind = ERequest::Login;
    request.m_strAsked = "LOGIN";
    return request;
}

CRequestInFlight CRequestInFlight::Command(const std::string& text) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Command;
    request.m_strAsked = text;
    // The server reads the command word after any blanks, and so does this.
    const std::size_t first = text.find_first_not_of(' ');
    const char* start = first == std::string::npos ? "" : text.c_str() + first;
    request.m_eKeyword = KeywordOf(start);
    if (request.m_eKeyword == EKeyword::Status) {
        char word[4096];
        GetWord(word, start, 1, sizeof word);
        request.m_iJobID = ReadNumber(word);
    }
    return request;
}

CRequestInFlight CRequestInFlight::Get(int link, const std::string& url) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Get;
    request.m_iLink = link;
    request.m_strAsked = "GET \"" + url + "\"";
    return request;
}

CRequestInFlight CRequestInFlight::Reget(int link, int jobID) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Reget;
    request.m_iLink = link;
    request.m_iJobID = jobID;
    request.m_strAsked = "REGET " + std::to_string(jobID);
    return request;
}

CRequestInFlight CRequestInFlight::Status(int link, int jobID) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Status;
    request.m_iLink = link;
    request.m_iJobID = jobID;
    request.m_strAsked = "STATUS " + std::to_string(jobID);
    return request;
}

std::optional<int> CRequestInFlight::StatusJob() const {
    if (m_eKind == ERequest::Status ||
        (m_eKind == ERequest::Command && m_eKeyword == EKeyword::Status)) {
        return m_iJobID;
    }
    return std::nullopt;
}

bool CRequestInFlight::IsAnsweredBy(const CReplyFacts& reply) const {
    if (m_eKind == ERequest::None || reply.m_bRest) return false;
    if (reply.m_uSocket != m_uSocket || reply.m_uStart < m_uReceivedBefore) return false;
    if (reply.m_eKeyword == EKeyword::Status && m_previousStatusJob == reply.m_iJobID &&
        StatusJob() != reply.m_iJobID) {
        return false;
    }
    return true;
}
