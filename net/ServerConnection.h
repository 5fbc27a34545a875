// The client's one link to the server: the login over a direct connection, or one proxy
// connection per command; the framing of messages both ways, the reply grammar and the two
// reply-driven batches that submit links and poll their state.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "net/ConnectionHost.h"
#include "net/Socket.h"

// Copies word `index` of `src` into `dest` (at most size - 1 characters, NUL-ended) and
// returns true, or leaves `dest` empty and returns false when there is no such word. Words
// are split at spaces; a word opening with a double quote runs to the next quote; an LF ends
// a word, and after an unquoted word it ends the text. `dest` may be `src` itself.
bool GetWord(char* dest, const char* src, int index, int size);

// The main window constructs it with the socket factory, wires itself in with SetMainDialog
// and hands every request to SendCommand. The connect button: while IsOpen() (an attempt is
// under way or a direct connection stands, logged in or not) a press calls OnClose(10);
// otherwise OpenConnection(). The label follows ConnectStarted and SetStatusText of the host.
class CServerConnection : public ISocketEvents {
public:
    // Each connect attempt on one port gives up after this long, so a host that drops
    // packets costs at most ten times this before the user hears of it.
    static constexpr int kConnectTimeoutMs = 3000;
    // A reply that grows this long without its NUL is handled as it stands, so the buffer
    // stays bounded whatever the peer sends.
    static constexpr std::size_t kMaxReplySize = 64 * 1024;
    // The connection tries the configured port and the ones after it, this many in all.
    static constexpr int kPortCount = 10;
    // The request kinds of SendCommand.
    static constexpr int kCommand = 0;
    static constexpr int kSubmitBatch = 1;
    static constexpr int kStatusBatch = 3;

    explicit CServerConnection(ISocketFactory& factory);
    ~CServerConnection() override;
    CServerConnection(const CServerConnection&) = delete;
    CServerConnection& operator=(const CServerConnection&) = delete;

    void SetMainDialog(IConnectionHost* host);
    // Clears the batch state (no batch, no request outstanding, both positions 0): for the
    // close of a logged-in connection and the list reset. Replies still owed at this point
    // are stale: when they come they are echoed, but they move no batch and change no link.
    void ResetBatch(int ignored);

    // Starts connecting to the server (asynchronously) and logs in once connected. True
    // when logged in already, in proxy mode, while an attempt is under way, or when the
    // attempt has begun; false when no socket could be made (the user has been told).
    bool OpenConnection();
    void HandleLoginReply(const std::string& text);
    // The host has the password now (see IConnectionHost::PasswordReady): the login or the
    // proxy request that waited for it goes out.
    void PasswordArrived();
    // Ends the connection or the attempt under way: status line "Nicht verbunden", and
    // "Verbindung geschlossen" with the batch state cleared when it was logged in. The error
    // code is not used. The Disconnect command and the connect button call it with 10.
    void OnClose(int error);
    // Releases the socket without a word and without touching the window: for the main
    // window's own close.
    void Close();

    // Hands over one request: kind 0 sends `text`, kind 1 starts the submission batch, kind
    // 3 the status batch. Refused silently while not logged in outside proxy mode, or while a
    // request or a batch is outstanding.
    void SendCommand(int kind, std::string text);
    // In proxy mode: wraps `text` in the HEAD envelope, replaces it with the envelope, hands
    // it to SendThroughProxy and returns true (also when the request had to be refused, with
    // a message). False outside proxy mode, with `text` unchanged.
    bool BuildProxyEnvelope(std::string& text);
    void SendThroughProxy(std::string envelope);

    void SubmitNextLink();
    void SendUpdate();
    // Shows the batch state in an "INFO" box.
    void DumpMode(int ignored);
    // Index of the first link carrying the job ID, or -1.
    int FindLinkByID(int id) const;

    // Bytes arrived on the current socket; every complete reply among them is handled.
    void OnReceive(const char* data, std::size_t size);

    // True while a direct connect attempt is under way (or waits for the password).
    bool IsConnecting() const {
        return m_eSocket == ESocket::DirectConnecting || m_passwordWait.m_bLogin;
    }
    // True while a direct connection stands or is being made (logged in or not).
    bool IsOpen() const {
        return m_eSocket == ESocket::DirectConnecting || m_eSocket == ESocket::Direct ||
               m_passwordWait.m_bLogin;
    }
    bool IsLoggedIn() const { return m_bLoggedIn; }

    // The socket's events.
    void OnSocketConnected() override;
    void OnSocketConnectFailed(int error) override;
    void OnSocketData(const char* data, std::size_t size) override;
    void OnSocketClosed(int error) override;

    // The state fields, in this order; public so the window's Debug view and the tests
    // can read them.
    int m_iUpdate = 0;
    bool m_bBusy = false;
    int m_bViaProxy = 0;
    bool m_bTransmitting = false;
    int m_iActual = 0;
    bool m_bLoggedIn = false;
    IConnectionHost* m_pMainDialog = nullptr;

private:
    // What the one socket currently is.
    enum class ESocket { None, DirectConnecting, Direct, ProxyConnecting, Proxy };

    // One reply, whole: echo, keywords, batch steps. A stale reply (one owed to a request
    // from before the last ResetBatch) is echoed but moves no batch and changes no link.
    void HandleReply(std::string text, bool fromProxy, bool stale);
    // Settles the reply just framed against the replies still owed and tells whether it is
    // stale. `continuation`: the rest of a reply that was cut at kMaxReplySize, which owes
    // nothing of its own and is as stale as its start.
    bool TakeOwedReply(bool continuation);
    // Takes the complete replies out of the buffer and handles them in order.
    void ProcessBuffer();
    void ClearBuffer();
    // Sends one message directly or through the proxy; when nothing can go out, the request
    // is ended so the gate opens again.
    void SendMessage(std::string text);
    // Releases the socket without any event and forgets what belonged to it.
    void ReleaseSocket();
    // A request that can get no reply any more: the gate opens again.
    void EndRequest();
    void ShowBox(const std::string& text, const std::string& title, EMessageIcon icon);
    int LinkCount() const;
    // Word `index` of the reply, through the reused word buffer.
    std::string WordAt(const char* reply, int index);

    // Writes the server's report into the link and tells the window, which also hears of a
    // link that the report finishes.
    void ApplyReport(CLink& link, int id, int size, std::string status, std::string error);
    void GetReplyStep(const char* reply, bool reget);
    void StatusReplyStep(const char* reply);

    ISocketFactory& m_factory;
    std::unique_ptr<ISocket> m_pSocket;
    ESocket m_eSocket = ESocket::None;
    // Bumped whenever the socket goes, so bytes of a gone connection are never handled.
    unsigned m_uGeneration = 0;
    std::string m_strBuffer;
    // Start of the bytes not yet handled, and how far they have been searched for an end.
    std::size_t m_nStart = 0;
    std::size_t m_nScanned = 0;
    // The bytes that go out once the socket stands: the login or the envelope (both hold the
    // password, so they are wiped as soon as they are sent or dropped).
    std::string m_strPending;
    std::string m_strHost;
    int m_iPort = 0;
    int m_iPortOffset = 0;
    // The proxy connection has delivered its answer.
    bool m_bProxyAnswered = false;
    // Set while replies are handled, so bytes arriving from inside a modal box queue up.
    bool m_bInReceive = false;
    // Bumped by every batch step, to tell whether a reply advanced the batch.
    unsigned m_uBatchSteps = 0;
    // The protocol carries no request IDs, so replies are matched to requests by count:
    // every request sent on the current connection owes one reply, the oldest first. Those
    // owed when the batch was reset are stale; they are the oldest of the owed ones.
    int m_iOwedReplies = 0;
    int m_iStaleReplies = 0;
    // Bumped by ResetBatch, to tell whether a reset happened while a reply was shown.
    unsigned m_uResets = 0;
    // The last reply was cut at kMaxReplySize: the next one is its rest.
    bool m_bReplyCut = false;
    bool m_bCutReplyStale = false;
    // Word buffer reused for every reply.
    char m_szWord[4096];
    // What waits for the host's password: a login, or one proxy request (the gate stays
    // shut meanwhile, so there is at most one).
    struct CPasswordWait {
        bool m_bLogin = false;
        bool m_bRequest = false;
        std::string m_strCommand;
    };
    CPasswordWait m_passwordWait;
};
