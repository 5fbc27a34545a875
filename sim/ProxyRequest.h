// Reads the proxy's HTTP request without any I/O: the "Kavex USER", "Kavex PASS" and
// "Kavex CMD" lines of a HEAD request's header block.
#pragma once

#include <string>

struct CProxyRequest {
    enum class EStatus { Incomplete, Complete, Bad };

    EStatus eStatus = EStatus::Incomplete;
    size_t uConsumed = 0;  // bytes up to and including the empty line
    int iHttpStatus = 0;   // for Bad: the status to answer with
    std::string strError;  // for Bad: why, as an error reply's text
    std::string strUser;
    std::string strPassword;
    std::string strCommand;
    bool bHasUser = false;
    bool bHasPassword = false;
    bool bHasCommand = false;

    // A header block longer than this is refused, so a peer cannot make us buffer without end.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;

    static CProxyRequest Parse(const std::string& bytes);
};
