// Framing of the received bytes into replies, bounded in length and in what it holds.
#include "net/ReplyFramer.h"

#include <algorithm>

void CReplyFramer::Reset(EMode mode) {
    m_eMode = mode;
    // A flood that filled the buffer once must not keep its memory for the next connection.
    if (m_strBuffer.capacity() > 2 * kMaxReplySize) {
        std::string().swap(m_strBuffer);
    } else {
        m_strBuffer.clear();
    }
    m_nStart = 0;
    m_nScanned = 0;
    m_uReceived = 0;
    m_uHeldEnd = 0;
    m_bCut = false;
    m_bFinished = false;
}

bool CReplyFramer::Append(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (m_bFinished) {
        m_uReceived += size;
        return true;
    }
    // What has been taken goes, once per read rather than once per reply.
    if (m_nStart > 0) {
        m_strBuffer.erase(0, m_nStart);
        m_nScanned = m_nScanned > m_nStart ? m_nScanned - m_nStart : 0;
        m_nStart = 0;
    }
    std::size_t keep = size;
    if (m_eMode == EMode::ProxyResponse) {
        // The response ends or is cut within its first kMaxReplySize bytes and the two that
        // may finish its empty line: nothing behind them can be part of it. Once they are
        // held, every further byte is dropped, so the held bytes stay one unbroken run.
        const std::size_t room = kMaxReplySize + 2;
        keep = m_strBuffer.size() >= room ? 0 : std::min(size, room - m_strBuffer.size());
    } else if (m_strBuffer.size() + size > kMaxWaiting) {
        return false;
    }
    if (keep > 0) {
        m_strBuffer.append(data, keep);
        m_uHeldEnd = m_uReceived + keep;
    }
    m_uReceived += size;
    return true;
}

bool CReplyFramer::Next(CFramedReply& reply) {
    if (m_bFinished || m_nStart >= m_strBuffer.size()) return false;
    const std::size_t from = std::max(m_nStart, m_nScanned);
    std::size_t end = m_strBuffer.find('\0', from);
    std::size_t skip = end == std::string::npos ? 0 : 1;
    if (m_eMode == EMode::ProxyResponse) {
        // The empty line may have begun in bytes searched before.
        const std::size_t back = from >= m_nStart + 3 ? from - 3 : m_nStart;
        const std::size_t blank = m_strBuffer.find("\r\n\r\n", back);
        if (blank != std::string::npos && (end == std::string::npos || blank + 2 < end)) {
            // The reply keeps the CR LF of the last header line.
            end = blank + 2;
            skip = 2;
        }
    }
    const std::size_t limit = m_nStart + kMaxReplySize;
    if (end == std::string::npos) {
        m_nScanned = m_strBuffer.size();
        if (m_strBuffer.size() < limit) return false;
        end = limit;
        skip = 0;
    } else if (end > limit) {
        // Too long even though its end is here: cut, and the rest runs to that end, which
        // is the first one after the bytes searched.
        m_nScanned = end;
        end = limit;
        skip = 0;
    }
    Take(end, skip, reply);
    return true;
}

bool CReplyFramer::TakeRest(CFramedReply& reply) {
    if (m_bFinished || m_nStart >= m_strBuffer.size()) return false;
    Take(m_strBuffer.size(), 0, reply);
    m_bFinished = true;
    return true;
}

void CReplyFramer::Take(std::size_t end, std::size_t skip, CFramedReply& reply) {
    reply.m_strText.assign(m_strBuffer, m_nStart, end - m_nStart);
    reply.m_uStart = PositionOf(m_nStart);
    reply.m_bRest = m_bCut;
    m_bCut = skip == 0;
    m_nStart = end + skip;
    if (m_nScanned < m_nStart) m_nScanned = m_nStart;
    if (m_eMode == EMode::ProxyResponse) {
        // One response per connection: what follows it is dropped as it comes.
        m_bFinished = true;
        m_strBuffer.clear();
        m_nStart = 0;
        m_nScanned = 0;
    }
}
