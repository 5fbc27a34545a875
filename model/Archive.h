// The binary archive that data.ini and links.dat are written in: little-endian integers,
// length-prefixed strings, the element count and the object tags of an object array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Object tags of the archive's object form.
inline constexpr std::uint16_t kNullTag = 0x0000;       // an empty entry
inline constexpr std::uint16_t kNewClassTag = 0xFFFF;   // schema, name length, name follow
inline constexpr std::uint16_t kClassTag = 0x8000;      // or-ed with the number of a known class
inline constexpr std::uint16_t kBigObjectTag = 0x7FFF;  // a 4-byte tag follows

// Appends archive primitives to a string. Formats that cannot hold a value (a string or a
// count of 4 GiB or more) mark the writer as failed instead of writing a wrong length.
class CArchiveWriter {
public:
    explicit CArchiveWriter(std::string& out) : m_out(out) {}

    void WriteInt(int value);              // 4 bytes, two's complement
    void WriteWord(std::uint16_t value);   // 2 bytes
    void WriteDWord(std::uint32_t value);  // 4 bytes
    // Length prefix (1, 3 or 7 bytes) and the bytes, no terminator.
    void WriteString(std::string_view text);
    // A word below 0xFFFF, else the word 0xFFFF and the count in 4 bytes.
    void WriteCount(std::size_t count);
    // Introduces a class: 0xFFFF, its schema, the length of its name and the name.
    void WriteNewClass(std::uint16_t schema, std::string_view className);
    // Refers to a class introduced earlier, numbered from 1 in order of introduction.
    void WriteClassRef(std::uint16_t classNumber);

    bool Failed() const { return m_bFailed; }

private:
    std::string& m_out;
    bool m_bFailed = false;
};

// One object tag as read.
struct CArchiveTag {
    enum EKind { kNull, kNewClass, kClassRef, kObjectRef };
    EKind m_eKind = kNull;
    std::uint32_t m_nNumber = 0;  // class number of kClassRef, object number of kObjectRef
    std::uint16_t m_wSchema = 0;  // kNewClass only
    std::string m_strClassName;   // kNewClass only
};

// Reads archive primitives from a byte span that it does not own. Every read checks the
// bounds first: it returns false, and leaves the position where it was, instead of reading
// past the end, and it never allocates more than the remaining input could hold.
class CArchiveReader {
public:
    explicit CArchiveReader(std::string_view bytes) : m_bytes(bytes) {}

    bool ReadInt(int& value);
    bool ReadByte(std::uint8_t& value);
    bool ReadWord(std::uint16_t& value);
    bool ReadDWord(std::uint32_t& value);
    // Also false for the prefix 0xFF 0xFFFE, which marks wide text this program never writes.
    bool ReadString(std::string& text);
    // The same checks as ReadString; the text stays in the reader's bytes (no copy).
    bool ReadStringView(std::string_view& text) { return ReadStringSpan(text); }
    // The same checks as ReadString, without keeping the text.
    bool SkipString();
    // Steps over `n` bytes; false (and no step) when fewer are left.
    bool Skip(std::size_t n);
    bool ReadCount(std::uint32_t& count);
    bool ReadTag(CArchiveTag& tag);

    std::size_t Remaining() const { return m_bytes.size() - m_nPos; }
    std::size_t Position() const { return m_nPos; }

private:
    // The text of the string at the position, which moves past it.
    bool ReadStringSpan(std::string_view& span);

    std::string_view m_bytes;
    std::size_t m_nPos = 0;
};
