// The command window's log of replies: one text buffer, the offsets of its lines and of its
// replies, and dropping from the front in large steps.
#include "dialogs/ReplyLog.h"

#include <algorithm>

namespace {

constexpr std::size_t kIndexEntryBytes = sizeof(std::uint32_t);

}  // namespace

CReplyLog::CReplyLog(std::size_t limit) : m_nLimit(std::max<std::size_t>(limit, 64)) {
    m_lineStarts.push_back(0);  // the open line
}

void CReplyLog::Append(std::string_view reply) {
    // Anything before the last `limit` bytes would be dropped at once: never copy it in.
    if (reply.size() > m_nLimit) {
        reply.remove_prefix(reply.size() - m_nLimit);
    }
    const std::size_t from = m_text.size();  // where the open line begins
    m_replyStarts.push_back(static_cast<std::uint32_t>(from));
    m_text.append(reply);
    m_text.append("\r\n");
    // The open line now holds the reply; every line break in it (CR LF, or a lone CR or LF)
    // opens a further line, the last one after the CR LF just added.
    for (std::size_t i = from; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (c == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n') {
            ++i;
        } else if (c != '\r' && c != '\n') {
            continue;
        }
        m_lineStarts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    if (HeldBytes() > m_nLimit) {
        DropOldest();
    }
}

std::size_t CReplyLog::HeldBytes() const {
    const std::size_t entries =
        (m_lineStarts.size() - m_nLineHead) + (m_replyStarts.size() - m_nReplyHead);
    return (m_text.size() - m_nHead) + entries * kIndexEntryBytes;
}

void CReplyLog::DropOldest() {
    const std::size_t target = m_nLimit / 4 * 3;
    ++m_nDrops;
    while (HeldBytes() > target) {
        std::size_t newHead = 0;
        if (m_replyStarts.size() - m_nReplyHead > 1) {
            ++m_nReplyHead;
            newHead = m_replyStarts[m_nReplyHead];
        } else {
            // The newest reply alone is too long: keep its end. A byte dropped takes at most
            // its own index entry with it, so this step cannot drop more than needed.
            const std::size_t excess = HeldBytes() - target;
            const std::size_t step = std::max<std::size_t>(1, excess / (1 + kIndexEntryBytes));
            newHead = std::min(m_nHead + step, m_text.size());
            m_replyStarts[m_nReplyHead] = static_cast<std::uint32_t>(newHead);
        }
        while (m_nLineHead + 1 < m_lineStarts.size() && m_lineStarts[m_nLineHead + 1] <= newHead) {
            ++m_nLineHead;
            ++m_nFirstLine;
        }
        if (m_lineStarts[m_nLineHead] < newHead) {
            m_lineStarts[m_nLineHead] = static_cast<std::uint32_t>(newHead);  // cut inside it
        }
        m_nHead = newHead;
    }
    Compact();
}

void CReplyLog::Compact() {
    // At least a quarter of the buffer is dropped each time, so moving the rest down costs
    // a few bytes per byte appended.
    const auto shift = static_cast<std::uint32_t>(m_nHead);
    m_text.erase(0, m_nHead);
    m_nHead = 0;
    m_lineStarts.erase(m_lineStarts.begin(),
                       m_lineStarts.begin() + static_cast<std::ptrdiff_t>(m_nLineHead));
    m_nLineHead = 0;
    for (std::uint32_t& start : m_lineStarts) start -= shift;
    m_replyStarts.erase(m_replyStarts.begin(),
                        m_replyStarts.begin() + static_cast<std::ptrdiff_t>(m_nReplyHead));
    m_nReplyHead = 0;
    for (std::uint32_t& start : m_replyStarts) start -= shift;
}

std::string_view CReplyLog::Line(std::size_t number) const {
    if (number < FirstLine() || number >= EndLine()) return {};
    const std::size_t index = m_nLineHead + (number - m_nFirstLine);
    const std::size_t start = m_lineStarts[index];
    std::size_t end = m_text.size();
    if (index + 1 < m_lineStarts.size()) {
        const std::size_t next = m_lineStarts[index + 1];
        const bool crlf = next >= start + 2 && m_text[next - 1] == '\n' && m_text[next - 2] == '\r';
        end = next - (crlf ? 2 : 1);
        end = std::max(end, start);
    }
    return std::string_view(m_text).substr(start, end - start);
}

std::string_view CReplyLog::Text() const {
    return std::string_view(m_text).substr(m_nHead);
}
