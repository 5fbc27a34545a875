// The server connection's replies: framed by CReplyFramer, matched to the request they
// answer by CRequestInFlight, and applied here, each answer to a batch request moving its
// batch on (ServerConnectionBatches.cpp).
#include "net/ServerConnection.h"

#include <utility>

#include "net/ProxyEnvelope.h"

namespace {

constexpr CSource kProxyNoAnswer = KX_TR(
    "Der Proxy hat die Verbindung ohne Antwort geschlossen.\r\nBitte den Befehl erneut senden.");

}  // namespace

void CServerConnection::OnReceive(const char* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
    if (m_eSocket != ESocket::Direct && m_eSocket != ESocket::Proxy) return;
    if (!m_framer.Append(data, size)) {
        // Only a peer that floods us while a box holds its earlier replies gets here (the
        // socket itself reads nothing while its data is being handled): it is cut off.
        EndConnection(false);
        return;
    }
    // From inside a modal box of an earlier reply: the loop under way takes these bytes next.
    if (m_bInReceive) return;
    HandleFramedReplies();
}

void CServerConnection::HandleFramedReplies() {
    m_bInReceive = true;
    CFramedReply framed;
    // The framer is the current socket's: one made while a reply showed its box has taken
    // the place of the old one, bytes it queued meanwhile included.
    while ((m_eSocket == ESocket::Direct || m_eSocket == ESocket::Proxy) && m_framer.Next(framed))
        HandleReply(framed, m_eSocket == ESocket::Proxy);
    m_bInReceive = false;
}

void CServerConnection::OnSocketClosed(int error) {
    if (m_eSocket != ESocket::Proxy && m_eSocket != ESocket::ProxyConnecting) {
        OnDirectClosed(error);
        return;
    }
    // The proxy ends its response by closing: what it sent so far is the response.
    const bool open = !m_framer.Finished();
    CFramedReply framed;
    const bool have = open && (m_framer.Next(framed) || m_framer.TakeRest(framed));
    std::string text;
    CReplyFacts facts;
    CRequestInFlight answered;
    // Decided before the release forgets what the connection owed.
    if (have) {
        text = UnwrapProxyAnswer(framed.m_strText);
        facts = FactsOf(text, framed);
        answered = DecideReply(facts, true);
    }
    ReleaseSocket();
    if (m_pMainDialog == nullptr) return;
    m_pMainDialog->SetStatusText(0);
    if (!open) return;
    if (!have) {
        ShowBox(kProxyNoAnswer, KX_TR("Error"), EMessageIcon::Error);
        EndRequest(CActivityReport::EState::ConnectionEnded);
        return;
    }
    const bool nested = m_bInReceive;
    m_bInReceive = true;
    ApplyReply(text, facts, answered, true);
    m_bInReceive = nested;
    // A new connection made from the reply's boxes may have queued bytes already.
    if (!nested) HandleFramedReplies();
}

void CServerConnection::HandleReply(const CFramedReply& framed, bool fromProxy) {
    if (m_pMainDialog == nullptr) return;
    if (!fromProxy && !m_bLoggedIn) {
        // The rest of a cut login reply is no second login reply.
        if (framed.m_bRest) return;
        m_bBusy = false;
        HandleLoginReply(framed.m_strText);
        return;
    }
    std::string unwrapped;
    if (fromProxy) unwrapped = UnwrapProxyAnswer(framed.m_strText);
    const std::string& text = fromProxy ? unwrapped : framed.m_strText;
    const CReplyFacts facts = FactsOf(text, framed);
    const CRequestInFlight answered = DecideReply(facts, fromProxy);
    ApplyReply(text, facts, answered, fromProxy);
}

CReplyFacts CServerConnection::FactsOf(const std::string& text, const CFramedReply& framed) {
    CReplyFacts facts;
    facts.m_uSocket = m_uSocketSerial;
    facts.m_uStart = framed.m_uStart;
    facts.m_bRest = framed.m_bRest;
    facts.m_eKeyword = KeywordOf(text.c_str());
    GetWord(m_szWord, text.c_str(), 1, sizeof(m_szWord));
    facts.m_iJobID = ReadNumber(m_szWord);
    return facts;
}

CRequestInFlight CServerConnection::DecideReply(const CReplyFacts& facts, bool fromProxy) {
    CRequestInFlight answered;
    // The server answers in order: a reply can only be the answer of the oldest request owed.
    if (!m_owed.empty() && m_owed.front().IsAnsweredBy(facts)) {
        answered = std::move(m_owed.front());
        m_owed.pop_front();
        // The answer to a request of a list since reset is settled and applied to nothing.
        if (answered.m_uListGeneration != m_uListGeneration) answered = CRequestInFlight();
    }
    if (fromProxy && !m_owed.empty()) {
        // One response per proxy connection: a request it did not answer never gets one.
        const bool current = m_owed.back().m_uListGeneration == m_uListGeneration;
        m_owed.clear();
        if (current) EndRequest(CActivityReport::EState::ConnectionEnded);
    }
    return answered;
}

void CServerConnection::ApplyReply(const std::string& text, const CReplyFacts& facts,
                                   const CRequestInFlight& answered, bool fromProxy) {
    if (!answered.IsNone()) {
        if (answered.m_eKind == ERequest::Command) {
            EndRequest(CActivityReport::EState::Completed);
        } else {
            m_bBusy = false;
        }
        if (fromProxy) {
            // The proxy's answer is the server's: shown as it came.
            ShowBox(CText::Value(text), KX_TR("INFO"), EMessageIcon::Information);
            // The box ran its own loop; a list reset there leaves this answer to no link, and
            // a request made there keeps its own record, untouched by this one.
        }
    }
    m_pMainDialog->AppendIncoming(text);
    // The server's goodbye ends the connection that carried it, but never one that has
    // replaced it meanwhile (a box above may have run the loop).
    // It was asked for when it answers the user's own BYE.
    if (facts.m_eKeyword == EKeyword::Bye && !facts.m_bRest && facts.m_uSocket == m_uSocketSerial)
        EndConnection(answered.m_eKind == ERequest::Command &&
                      answered.m_eKeyword == EKeyword::Bye);
    if (answered.IsNone() || answered.m_uListGeneration != m_uListGeneration) return;
    if (answered.m_eKind == ERequest::Command) {
        ApplyCommandReply(text, facts);
    } else if (answered.IsBatchRequest()) {
        BatchReplyStep(text, facts, answered);
    }
}

void CServerConnection::ApplyCommandReply(const std::string& text, const CReplyFacts& facts) {
    switch (facts.m_eKeyword) {
        case EKeyword::Var:
            ShowBox(KX_TR("Downloads: %1\nQueued: %2\nFinished: %3\nUsers online: %4")
                        .Arg(WordAt(text, 1))
                        .Arg(WordAt(text, 2))
                        .Arg(WordAt(text, 3))
                        .Arg(WordAt(text, 4)),
                    KX_TR("Var"), EMessageIcon::Information);
            break;
        case EKeyword::Users:
            ShowBox(CText::Value(UsersText(text.c_str())), KX_TR("Users"),
                    EMessageIcon::Information);
            break;
        case EKeyword::Ver:
            ShowBox(KX_TR("Kavex-Server Version: %1").Arg(WordAt(text, 2)), KX_TR("Version"),
                    EMessageIcon::Information);
            break;
        case EKeyword::Status: {
            // A single STATUS finds its link by the job ID.
            const int index = FindLinkByID(facts.m_iJobID);
            if (index < 0) break;
            ApplyStatusReport(*m_pMainDialog->Links()[index], text, facts);
            break;
        }
        default:
            // GET and REGET outside a batch, and every other reply: the echo is all.
            break;
    }
}

void CServerConnection::BatchReplyStep(const std::string& text, const CReplyFacts& facts,
                                       const CRequestInFlight& request) {
    CLinkArray& links = m_pMainDialog->Links();
    if (request.m_bLinkGone) {
        // The link left the list while its request was out: nothing to write, no step of the
        // batch's count, and the batch goes on with the link that now stands at its place.
        if (request.m_eKind == ERequest::Status) {
            m_iUpdate = request.m_iLink;
            SendUpdate();
        } else {
            m_iActual = request.m_iLink;
            SubmitNextLink();
        }
        return;
    }
    if (request.m_iLink < 0 || request.m_iLink >= static_cast<int>(links.size())) {
        // Not reachable: a request of the current list names one of its links.
        EndRequest(CActivityReport::EState::ListReset);
        return;
    }
    CLink& link = *links[request.m_iLink];
    if (request.m_eKind == ERequest::Status) {
        // A STATUS changes nothing on the server, so any answer ends the link's step: only
        // a report on the link's own job is written into it.
        const bool own = facts.m_eKeyword == EKeyword::Status && facts.m_iJobID == request.m_iJobID;
        if (own) ApplyStatusReport(link, text, facts);
        m_iUpdate = request.m_iLink + 1;
        BatchStepDone(own);
        SendUpdate();
        return;
    }
    const EKeyword expected = request.m_eKind == ERequest::Reget ? EKeyword::Reget : EKeyword::Get;
    if (facts.m_eKeyword != expected) {
        // The server refused the link (or said something else): a GET may have made a job
        // all the same, so the batch stops here rather than sending more.
        CActivityReport refused;
        refused.m_strLink = link.URL();
        refused.m_strAnswer = text;
        EndBatch(CActivityReport::EState::Refused, std::move(refused));
        return;
    }
    link.SetReget(0);
    if (request.m_eKind == ERequest::Reget) {
        // The server may give the job a new ID: the link takes it.
        ApplyReport(link, facts.m_iJobID, 0, "reget", "no error");
    } else {
        ApplyReport(link, facts.m_iJobID, 0, WordAt(text, 2), WordAt(text, 3));
    }
    m_iActual = request.m_iLink + 1;
    BatchStepDone(true);
    SubmitNextLink();
}

void CServerConnection::ApplyReport(CLink& link, int id, int size, std::string status,
                                    std::string error) {
    const bool wasFinished = link.Status() == "finished";
    link.SetState(id, size, std::move(status), std::move(error));
    m_pMainDialog->UpdateListEntry(link);
    if (!wasFinished && link.Status() == "finished") {
        m_pMainDialog->LinkFinished(link);
    }
}

void CServerConnection::ApplyStatusReport(CLink& link, const std::string& text,
                                          const CReplyFacts& facts) {
    ApplyReport(link, facts.m_iJobID, ReadNumber(WordAt(text, 4).c_str()), WordAt(text, 5),
                WordAt(text, 6));
}

std::string CServerConnection::WordAt(const std::string& reply, int index) {
    GetWord(m_szWord, reply.c_str(), index, sizeof(m_szWord));
    return std::string(m_szWord);
}
