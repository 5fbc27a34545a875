// The archive primitives. Every reader checks the remaining length before it touches a
// byte, so a damaged file can end anywhere without a read past its end.
#include "model/Archive.h"

namespace {

// Turns integers, strings, counts and object tags into little-endian bytes and back. The writing
// half appends to the caller's string and builds its larger forms from WriteWord and WriteDWord; a
// length that does not fit sets m_bFailed, so the caller has to ask Failed() once it has written.
// The reading half moves m_nPos through a borrowed span, and its compound reads go back to where
// they began when a later part is short. Small values take a short form and reserved values
// announce a longer one, so both halves must agree on the limits.
constexpr std::uint32_t kBigClassFlag = 0x80000000u;

}  // namespace

void CArchiveWriter::WriteInt(int value) {
    WriteDWord(static_cast<std::uint32_t>(value));
}

void CArchiveWriter::WriteWord(std::uint16_t value) {
    const char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    m_out.append(b, 2);
}

void CArchiveWriter::WriteDWord(std::uint32_t value) {
    const char b[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    m_out.append(b, 4);
}

void CArchiveWriter::WriteString(std::string_view text) {
    const std::size_t n = text.size();
    // The limits keep the markers apart from real lengths: 0xFF announces a word, the word 0xFFFF
    // announces four bytes, and 0xFFFE is refused by ReadStringSpan. So 254 is written as FE, 255
    // as FF FF 00, and 65534 skips the word form and becomes FF FF FF FE FF 00 00.
    if (n < 0xFF) {
        m_out.push_back(static_cast<char>(n));
    } else if (n < 0xFFFE) {
        m_out.push_back(static_cast<char>(0xFF));
        WriteWord(static_cast<std::uint16_t>(n));
    } else if (n <= 0xFFFFFFFFu) {
        m_out.push_back(static_cast<char>(0xFF));
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(n));
    } else {
        m_bFailed = true;
        return;
    }
    m_out.append(text);
}

void CArchiveWriter::WriteCount(std::size_t count) {
    // 0xFFFF itself must take the long form, because ReadCount takes that word as the marker:
    // 65534 is FE FF, 65535 is FF FF FF FF 00 00.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else if (count <= 0xFFFFFFFFu) {
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(count));
    } else {
        m_bFailed = true;
    }
}

void CArchiveWriter::WriteNewClass(std::uint16_t schema, std::string_view className) {
    WriteWord(kNewClassTag);
    WriteWord(schema);
    WriteWord(static_cast<std::uint16_t>(className.size()));
    m_out.append(className.substr(0, 0xFFFF));
}

void CArchiveWriter::WriteClassRef(std::uint16_t classNumber) {
    // The top bit tells a class from an object number: class 3 is written as the word 0x8003.
    WriteWord(static_cast<std::uint16_t>(kClassTag | classNumber));
}

bool CArchiveReader::ReadInt(int& value) {
    std::uint32_t v;
    if (!ReadDWord(v)) return false;
    value = static_cast<int>(v);
    return true;
}

bool CArchiveReader::ReadByte(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = static_cast<std::uint8_t>(m_bytes[m_nPos++]);
    return true;
}

bool CArchiveReader::ReadWord(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    // Read as unsigned: a plain char may be signed, and a byte from 0x80 on would then set the
    // upper bits of the result.
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_nPos);
    value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    m_nPos += 2;
    return true;
}

bool CArchiveReader::ReadDWord(std::uint32_t& value) {
    if (Remaining() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_nPos);
    // Widened before the shift, since a top byte from 0x80 on shifted by 24 would not fit an int.
    value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    m_nPos += 4;
    return true;
}

bool CArchiveReader::ReadString(std::string& text) {
    std::string_view span;
    if (!ReadStringSpan(span)) return false;
    // A fresh string of the exact length: assigning into an empty one would reserve up to
    // twice as much, and a million links keep what they reserve.
    text = std::string(span);
    return true;
}

bool CArchiveReader::SkipString() {
    std::string_view span;
    return ReadStringSpan(span);
}

bool CArchiveReader::ReadStringSpan(std::string_view& span) {
    // Up to three reads can succeed before a later one fails, so the start is kept and fail()
    // returns to it. The first ReadByte needs no such step, as it moves nothing when it fails.
    const std::size_t start = m_nPos;
    auto fail = [&] {
        m_nPos = start;
        return false;
    };
    std::uint8_t first = 0;
    if (!ReadByte(first)) return false;
    std::size_t n = first;
    if (n == 0xFF) {
        std::uint16_t w;
        if (!ReadWord(w)) return fail();
        if (w == 0xFFFE) return fail();  // wide text: never written by this program
        n = w;
        if (w == 0xFFFF) {
            std::uint32_t d;
            if (!ReadDWord(d)) return fail();
            n = d;
        }
    }
    // The length is checked against what is left before anything is allocated.
    if (n > Remaining()) return fail();
    // The span points into the reader's bytes and is valid only as long as they are.
    span = m_bytes.substr(m_nPos, n);
    m_nPos += n;
    return true;
}

bool CArchiveReader::Skip(std::size_t n) {
    if (n > Remaining()) return false;
    m_nPos += n;
    return true;
}

bool CArchiveReader::ReadCount(std::uint32_t& count) {
    const std::size_t start = m_nPos;
    std::uint16_t w;
    if (!ReadWord(w)) return false;
    if (w != 0xFFFF) {
        count = w;
        return true;
    }
    // The marker word is already consumed here, so a missing count has to give it back.
    if (!ReadDWord(count)) {
        m_nPos = start;
        return false;
    }
    return true;
}

bool CArchiveReader::ReadTag(CArchiveTag& tag) {
    const std::size_t start = m_nPos;
    auto fail = [&] {
        m_nPos = start;
        return false;
    };
    std::uint16_t w;
    if (!ReadWord(w)) return false;
    if (w == kNewClassTag) {
        std::uint16_t schema, nameLength;
        // The order matters: the name length is compared with what is left only after both words
        // have been read. `tag` is filled in after the last check, so a failed read leaves it as
        // it was.
        if (!ReadWord(schema) || !ReadWord(nameLength) || nameLength > Remaining()) return fail();
        tag.m_eKind = CArchiveTag::kNewClass;
        tag.m_nNumber = 0;
        tag.m_wSchema = schema;
        tag.m_strClassName.assign(m_bytes.data() + m_nPos, nameLength);
        m_nPos += nameLength;
        return true;
    }
    std::uint32_t number = w;
    bool isClass = (w & kClassTag) != 0;
    // 0x7FFF has the class bit clear, so it must be caught before the word is taken for an object
    // number. In the four-byte form the class flag moves to bit 31: 0x80009000 is class 0x9000,
    // 0x00009000 is object 0x9000.
    if (w == kBigObjectTag) {
        if (!ReadDWord(number)) return fail();
        isClass = (number & kBigClassFlag) != 0;
        number &= ~kBigClassFlag;
    } else if (isClass) {
        number &= ~static_cast<std::uint32_t>(kClassTag);
    }
    tag.m_strClassName.clear();
    tag.m_wSchema = 0;
    tag.m_nNumber = number;
    if (isClass) {
        tag.m_eKind = CArchiveTag::kClassRef;
    } else {
        tag.m_eKind = number == kNullTag ? CArchiveTag::kNull : CArchiveTag::kObjectRef;
    }
    return true;
}
