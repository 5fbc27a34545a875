// The proxy's request as the client builds it, byte by byte, and the requests it refuses.
#include <gtest/gtest.h>

#include "ProxyEnvelope.h"
#include "sim/ProxyRequest.h"

// Feeds the proxy's request parser with the client's envelope and with malformed ones. Parse gets
// all bytes received so far and answers that they are incomplete, complete with the fields filled
// in, or bad with an HTTP status and an error text.
TEST(ProxyRequest, ReadsTheClientsEnvelopeOnlyOnceComplete) {
    const std::string bytes =
        ProxyEnvelope(" anna", "pw with blanks ", "GET \"http://x/\" 6 305 \"\"");
    const size_t headerEnd = bytes.size() - 2;  // before 0x12 0x00
    // Data may arrive cut at any point, so every shorter prefix must ask for more and not be
    // refused.
    for (size_t n = 0; n < headerEnd; ++n)
        ASSERT_EQ(CProxyRequest::Parse(bytes.substr(0, n)).eStatus,
                  CProxyRequest::EStatus::Incomplete)
            << n;
    for (size_t n : {headerEnd, bytes.size()}) {
        const CProxyRequest r = CProxyRequest::Parse(bytes.substr(0, n));
        ASSERT_EQ(r.eStatus, CProxyRequest::EStatus::Complete);
        // The blank line completes the request, whether or not 0x12 0x00 has arrived. Those two
        // bytes are not counted as consumed, so the caller has to deal with them.
        EXPECT_EQ(r.uConsumed, headerEnd);
        // Only the one blank after the colon belongs to the header; further blanks are part of the
        // value.
        EXPECT_EQ(r.strUser, " anna");
        EXPECT_EQ(r.strPassword, "pw with blanks ");
        EXPECT_EQ(r.strCommand, "GET \"http://x/\" 6 305 \"\"");
        EXPECT_TRUE(r.bHasUser && r.bHasPassword && r.bHasCommand);
    }
    const CProxyRequest empty = CProxyRequest::Parse(ProxyEnvelope("", "", "VAR"));
    EXPECT_EQ(empty.strUser, "");
    EXPECT_EQ(empty.strPassword, "");
    EXPECT_EQ(empty.strCommand, "VAR");
}

TEST(ProxyRequest, LenientOnLineEndsAndNameCase) {
    // Bare LF line ends, names in other case and a missing blank after the colon are all accepted.
    const CProxyRequest r =
        CProxyRequest::Parse("HEAD http://h:1 HTTP/1.1\nkavex cmd:VERSION\nKAVEX USER: u\n\n");
    ASSERT_EQ(r.eStatus, CProxyRequest::EStatus::Complete);
    EXPECT_EQ(r.strCommand, "VERSION");
    EXPECT_EQ(r.strUser, "u");
    EXPECT_FALSE(r.bHasPassword);
}

TEST(ProxyRequest, Refusals) {
    // The overlong header appears twice: unfinished, where asking for more would let it grow
    // forever, and finished, where being complete must not excuse its size.
    struct Case {
        std::string bytes;
        int status;
    } cases[] = {
        {"POST http://h:1 HTTP/1.1\r\nKavex CMD: VAR\r\n\r\n", 405},
        {"HEAD\r\n\r\n", 400},
        {"HEAD http://h:1 HTTP/1.1\r\nno colon here\r\n\r\n", 400},
        {"HEAD http://h:1 HTTP/1.1\r\nKavex CMD: VAR\r\nKavex CMD: BYE\r\n\r\n", 400},
        {"HEAD http://h:1 HTTP/1.1\r\nKavex CMD: V" + std::string(1, '\0') + "AR\r\n\r\n", 400},
        {"HEAD http://h:1 HTTP/1.1\r\nX: " + std::string(70000, 'a'), 431},
        {"HEAD http://h:1 HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        const CProxyRequest r = CProxyRequest::Parse(c.bytes);
        EXPECT_EQ(r.eStatus, CProxyRequest::EStatus::Bad) << c.bytes.substr(0, 60);
        EXPECT_EQ(r.iHttpStatus, c.status) << c.bytes.substr(0, 60);
        EXPECT_FALSE(r.strError.empty());
    }
}
