// Drives a connection through arbitrary received bytes and socket events, in direct and in
// proxy mode, with list resets in between, and checks that its batch state stays inside
// the link list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FakeSocketFactory factory;
    FakeHost host;
    CServerConnection conn(factory);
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

    std::size_t pos = 1;
    while (pos < size) {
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
                factory.Connected();
                break;
            case 5:
                factory.Refuse(op >> 3);
                break;
            case 6: {
                const int kind = (op >> 3) % 3;
                conn.SendCommand(kind == 2 ? 3 : kind, "VAR");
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
                } else {
                    conn.OnClose(10);
                }
                break;
        }
        const int links = static_cast<int>(host.links.size());
        if (conn.m_iActual < 0 || conn.m_iActual > links || conn.m_iUpdate < 0 ||
            conn.m_iUpdate > links) {
            std::abort();
        }
    }
    return 0;
}
