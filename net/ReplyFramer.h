// Cuts the bytes received on one connection into replies: each ends at its NUL (a proxy's
// response also at the empty line after its headers), none is longer than kMaxReplySize, and
// each carries the position at which its first byte was received. Knows nothing of requests,
// so it can be driven with bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One reply as the framer took it from the stream.
struct CFramedReply {
    std::string m_strText;
    // How many bytes the connection had received before the reply's first byte: a request
    // sent when the connection had received more than this cannot be answered by it.
    std::uint64_t m_uStart = 0;
    // The rest of a reply that was cut at kMaxReplySize: no reply of its own.
    bool m_bRest = false;
};

class CReplyFramer {
public:
    // A reply that grows this long without its end is taken as it stands, and what follows
    // up to the end is its rest; so no reply held here is longer, whatever the peer sends.
    static constexpr std::size_t kMaxReplySize = 64 * 1024;
    // Bytes waiting to be framed while the replies before them are being handled (a modal
    // box is open): past this the peer is flooding us, and Append refuses.
    static constexpr std::size_t kMaxWaiting = 1024 * 1024;

    enum class EMode {
        // Direct: NUL-ended messages, one after the other, for as long as the connection lasts.
        Messages,
        // Through the proxy: one response per connection, ended by its NUL or by the empty
        // line after its headers; what follows it is no reply and is dropped.
        ProxyResponse,
    };

    // A new connection: nothing received yet.
    void Reset(EMode mode);
    // Takes the bytes of one read. False, keeping none of them, when they would leave more
    // than kMaxWaiting bytes waiting.
    bool Append(const char* data, std::size_t size);
    // Takes the next complete reply; false when none is complete yet.
    bool Next(CFramedReply& reply);
    // The proxy closed its connection: what it sent of its response so far is the response.
    // False when nothing is left (or the response was taken already).
    bool TakeRest(CFramedReply& reply);

    // Bytes received on this connection so far, the dropped ones included.
    std::uint64_t Received() const { return m_uReceived; }
    // Through the proxy: the connection's one response has been taken.
    bool Finished() const { return m_bFinished; }
    // Bytes held, for the checks of tests and the fuzz target.
    std::size_t Held() const { return m_strBuffer.size(); }

private:
    std::uint64_t PositionOf(std::size_t index) const {
        return m_uHeldEnd - m_strBuffer.size() + index;
    }
    void Take(std::size_t end, std::size_t skip, CFramedReply& reply);

    EMode m_eMode = EMode::Messages;
    std::string m_strBuffer;
    // Start of the bytes not yet taken, and how far they have been searched for an end (a
    // reply trickling in byte by byte is searched once, not once per byte).
    std::size_t m_nStart = 0;
    std::size_t m_nScanned = 0;
    std::uint64_t m_uReceived = 0;
    // Position just behind the last byte held (less than m_uReceived once a proxy response
    // has overflowed and its tail was dropped).
    std::uint64_t m_uHeldEnd = 0;
    // The reply taken last was cut: the next one is its rest.
    bool m_bCut = false;
    bool m_bFinished = false;
};
