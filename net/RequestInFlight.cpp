// The request record and the rule that matches a reply to it.
#include "net/RequestInFlight.h"

#include <cstddef>

CRequestInFlight CRequestInFlight::Login() {
    CRequestInFlight request;
    request.m_eKind = ERequest::Login;
    return request;
}

CRequestInFlight CRequestInFlight::Command(const std::string& text) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Command;
    // The server reads the command word after any blanks, and so does this.
    const std::size_t first = text.find_first_not_of(' ');
    request.m_eKeyword =
        first == std::string::npos ? EKeyword::None : KeywordOf(text.c_str() + first);
    return request;
}

CRequestInFlight CRequestInFlight::Get(int link) {
    CRequestInFlight request;
    request.m_eKind = ERequest::Get;
    request.m_iLink = link;
    return request;
}

CRequestInFlight CRequestInFlight::Reget(int link, int jobID) {
    CRequestInFlight request = Get(link);
    request.m_eKind = ERequest::Reget;
    request.m_iJobID = jobID;
    return request;
}

CRequestInFlight CRequestInFlight::Status(int link, int jobID) {
    CRequestInFlight request = Reget(link, jobID);
    request.m_eKind = ERequest::Status;
    return request;
}

bool CRequestInFlight::IsAnsweredBy(const CReplyFacts& reply) const {
    if (m_eKind == ERequest::None || reply.m_bRest) return false;
    if (reply.m_uSocket != m_uSocket || reply.m_uStart < m_uReceivedBefore) return false;
    const EKeyword keyword = reply.m_eKeyword;
    switch (m_eKind) {
        case ERequest::Login:
            return true;
        case ERequest::Command:
            return keyword == EKeyword::None || keyword == EKeyword::Bye || keyword == m_eKeyword;
        case ERequest::Get:
            return keyword == EKeyword::None || keyword == EKeyword::Get;
        case ERequest::Reget:
            return keyword == EKeyword::None ||
                   (keyword == EKeyword::Reget && reply.m_iJobID == m_iJobID);
        case ERequest::Status:
            return keyword == EKeyword::None ||
                   (keyword == EKeyword::Status && reply.m_iJobID == m_iJobID);
        case ERequest::None:
            break;
    }
    return false;
}
