// Drives a connection through arbitrary received bytes and socket events, in direct and in
// proxy mode, with commands, batches and list resets in between, and checks after every
// event that its batch state stays inside the link list, that no event let more than one
// request out (one request in flight at a time), that the request in flight agrees with the
// gate, that the window hears of every batch's end, that nothing is awaited past the answer
// deadline, and that the bytes it holds stay bounded. The clock moves a little with every
// event, and now and then past the deadline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FakeSocketFactory factory;
    FakeClock clock;
    FakeHost host;
    CServerConnection conn(factory, clock);
    conn.SetMainDialog(&host);
    host.data.m_strUser = "u";
    host.data.m_strPassword = "p";
    const uint8_t setup = data[0];
    host.data.m_bProxy = setup & 1;
    for (int i = 0; i < ((setup >> 1) & 7); ++i) host.AddLink("http://h/" + std::to_string(i));
    if (!host.data.m_bProxy) {
        conn.OpenConnection();
        factory.Connected();
        if (setup & 0x10) factory.Receive(std::string("LOGIN OK\0", 9));
    } else {
        conn.SendCommand(1, "");
        factory.Connected();
    }

    static const char* const kCommands[] = {"VAR",     "USERS",  "VERSION", "STATUS 1",
                                            "SYSINFO", "LGET x", "get x",   "REGET 2"};
    std::size_t pos = 1;
    while (pos < size) {
        const std::size_t sentBefore = factory.AllSent().size();
        const uint8_t op = data[pos++];
        switch (op & 7) {
            case 0:
            case 1:
            case 2: {
                // The most common event: a read of up to 63 bytes, or a long one.
                std::size_t n = (op >> 3) == 31 ? size - pos : (op >> 3) * 2;
                if (n > size - pos) n = size - pos;
                factory.Receive(std::string(reinterpret_cast<const char*>(data + pos), n));
                pos += n;
                break;
            }
            case 3:
                factory.PeerClose(op >> 3);
                break;
            case 4:
                // Now and then the send right after the connect fails.
                if (!factory.sockets.empty() && (op >> 3) == 31) factory.Last().failSend = 32;
                factory.Connected();
                break;
            case 5:
                factory.Refuse(op >> 3);
                break;
            case 6: {
                const int kind = (op >> 3) % 3;
                conn.SendCommand(kind == 2 ? 3 : kind, kCommands[(op >> 5) & 7]);
                break;
            }
            case 7:
                if ((op >> 3) & 1) {
                    host.AddLink("http://h/x");
                } else if ((op >> 3) & 2) {
                    conn.OpenConnection();
                } else if ((op >> 3) & 4) {
                    // "reset Liste ": replies still owed must then land on no link.
                    host.links.clear();
                    conn.ResetBatch(0);
                } else if ((op >> 3) & 8) {
                    host.data.m_bProxy = !host.data.m_bProxy;
                } else if ((op >> 3) & 16) {
                    // A request left unanswered this long ends its connection.
                    clock.Advance(CServerConnection::kAnswerTimeoutMs);
                } else {
                    conn.OnClose(10);
                }
                break;
        }
        clock.Advance(100);
        const int links = static_cast<int>(host.links.size());
        Check(conn.m_iActual >= 0 && conn.m_iActual <= links);
        Check(conn.m_iUpdate >= 0 && conn.m_iUpdate <= links);
        // A reply answers one request at most, so no event sends two.
        Check(factory.AllSent().size() <= sentBefore + 1);
        const CRequestInFlight& request = conn.RequestInFlight();
        if (request.IsBatchRequest()) {
            Check(conn.m_bTransmitting);
            Check(request.m_iLink >= 0 && request.m_iLink < links);
        }
        if (request.m_eKind == ERequest::Command) Check(conn.m_bBusy);
        Check(conn.BatchReported() == conn.m_bTransmitting);
        if (!request.IsNone()) {
            Check(clock.now - request.m_llSentAtMs < CServerConnection::kAnswerTimeoutMs);
        }
        Check(conn.BytesHeld() <= CReplyFramer::kMaxWaiting);
    }
    return 0;
}
