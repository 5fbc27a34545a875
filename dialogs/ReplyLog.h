// The replies the command window keeps: the most recent ones, as the bytes that came, within
// a fixed amount of memory. One buffer for the text and one small index of where its lines
// begin, so a flood of short replies costs little more than their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CReplyLog {
public:
    // What the log may hold, text and index together.
    static constexpr std::size_t kDefaultLimit = 4u << 20;

    explicit CReplyLog(std::size_t limit = kDefaultLimit);

    // Adds the reply and CR LF. When the log then holds more than its limit, the oldest
    // replies go, down to three quarters of it, so dropping is rare and whole replies go at
    // once. A reply longer than the limit alone keeps only its end.
    void Append(std::string_view reply);

    // Lines are numbered from the first line ever appended, so a number stays with its line
    // when older ones are dropped. CR LF, a lone CR and a lone LF each end a line. The last
    // line is the open one after the last reply's line break, always empty.
    std::size_t FirstLine() const { return m_nFirstLine; }
    std::size_t EndLine() const { return m_nFirstLine + (m_lineStarts.size() - m_nLineHead); }
    // The line's bytes without its line break; empty for a number outside [FirstLine, EndLine).
    std::string_view Line(std::size_t number) const;

    // True once any reply (or the start of one) was dropped.
    bool Dropped() const { return m_nDrops != 0; }
    // How many times replies were dropped: a view of the log knows from it when its lines
    // may have gone.
    std::size_t DropCount() const { return m_nDrops; }
    // The kept bytes as they came, each reply followed by CR LF.
    std::string_view Text() const;
    // What the log holds now, text and index, for its limit.
    std::size_t HeldBytes() const;
    std::size_t Limit() const { return m_nLimit; }

private:
    void DropOldest();
    void Compact();

    std::size_t m_nLimit;
    std::string m_text;  // kept bytes begin at m_nHead
    std::size_t m_nHead = 0;
    std::vector<std::uint32_t> m_lineStarts;  // offsets into m_text; live from m_nLineHead
    std::size_t m_nLineHead = 0;
    std::vector<std::uint32_t> m_replyStarts;  // offsets into m_text; live from m_nReplyHead
    std::size_t m_nReplyHead = 0;
    std::size_t m_nFirstLine = 0;
    std::size_t m_nDrops = 0;
};
