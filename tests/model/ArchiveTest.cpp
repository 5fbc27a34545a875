// The archive primitives: the length prefixes and count forms at their boundaries, text
// bytes passing unchanged, and a reader that refuses to run past its input.
#include "model/Archive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values are ints because a braced list of char would reject constants above 0x7F where char is
// signed; pushing them one at a time also keeps zero bytes, at which a C string would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

struct PrefixCase {
    std::size_t length;
    std::string prefix;
};

TEST(ArchiveTest, StringPrefixFormsAtTheirBoundaries) {
    // The lengths sit on both sides of each change of form. 254 is the last that fits one byte,
    // 255 takes 0xFF and a little-endian word. 65534 would give the word 0xFFFE, whose bytes FF FE
    // FF are the wide-text marker, so from there on it is FF FF FF and four bytes: 70000 is
    // 0x00011170, written 70 11 01 00.
    const PrefixCase cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        std::string out;
        CArchiveWriter w(out);
        w.WriteString(text);
        ASSERT_FALSE(w.Failed());
        // The writer is still alive here, so the bytes must reach `out` without waiting for its
        // destructor.
        EXPECT_EQ(out, c.prefix + text);

        CArchiveReader r(out);
        std::string back;
        ASSERT_TRUE(r.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST(ArchiveTest, HighBytesPassUnchanged) {
    std::string text;
    // The counter is an int: an unsigned char could never exceed 0xFF, and the loop would not end.
    for (int c = 0x80; c <= 0xFF; ++c) text.push_back(static_cast<char>(c));
    std::string out;
    CArchiveWriter(out).WriteString(text);
    // The 128 characters make the length byte 0x80 as well, so a reader taking it as a signed char
    // would get a negative length.
    EXPECT_EQ(out, Bytes({0x80}) + text);
    std::string back;
    CArchiveReader r(out);
    ASSERT_TRUE(r.ReadString(back));
    EXPECT_EQ(back, text);
}

TEST(ArchiveTest, CountForms) {
    // Counts have no one-byte form, unlike string lengths: zero already takes a word. The word
    // 0xFFFF announces a four-byte count, so 65535 itself needs the long form; 1000000 is
    // 0x000F4240, written 40 42 0F 00.
    const std::pair<std::size_t, std::string> cases[] = {
        {0, Bytes({0x00, 0x00})},
        {65534, Bytes({0xFE, 0xFF})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {1000000, Bytes({0xFF, 0xFF, 0x40, 0x42, 0x0F, 0x00})},
    };
    for (const auto& [count, bytes] : cases) {
        SCOPED_TRACE(count);
        std::string out;
        CArchiveWriter(out).WriteCount(count);
        EXPECT_EQ(out, bytes);
        std::uint32_t back = 0;
        CArchiveReader r(out);
        ASSERT_TRUE(r.ReadCount(back));
        EXPECT_EQ(back, count);
    }
}

TEST(ArchiveTest, IntsAreLittleEndianTwosComplement) {
    std::string out;
    CArchiveWriter w(out);
    w.WriteInt(5560);
    w.WriteInt(-2);
    w.WriteWord(0x8001);
    EXPECT_EQ(out, Bytes({0xB8, 0x15, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x80}));
    CArchiveReader r(out);
    int a = 0, b = 0;
    std::uint16_t c = 0;
    // The bytes carry no type marks, so the reads must follow the order of the writes; && keeps
    // that order and stops at the first failure.
    ASSERT_TRUE(r.ReadInt(a) && r.ReadInt(b) && r.ReadWord(c));
    EXPECT_EQ(a, 5560);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x8001);
}

// Each of these must fail without moving the reader, and without allocating the length
// that the bytes claim.
TEST(ArchiveTest, ReaderRefusesToRunPastTheEnd) {
    // Each input breaks off at a different step of reading the prefix. FF 00 01 claims 256 bytes
    // where one is left, and the wide-text marker is refused although a character follows it.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"one-byte length past end", Bytes({0x05, 'a', 'b'})},
        {"word length cut", Bytes({0xFF, 0x10})},
        {"word length past end", Bytes({0xFF, 0x00, 0x01, 'a'})},
        {"4-byte length cut", Bytes({0xFF, 0xFF, 0xFF, 0x00})},
        {"4 GiB claimed in a few bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"wide-text marker", Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a'})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CArchiveReader r(bytes);
        // A known value shows whether a failing read has touched the caller's string.
        std::string text = "unchanged";
        EXPECT_FALSE(r.ReadString(text));
        EXPECT_EQ(text, "unchanged");
        EXPECT_EQ(r.Position(), 0u);
    }
    const std::string three = Bytes({1, 2, 3});
    CArchiveReader r(three);
    int i = 0;
    std::uint32_t count = 0;
    EXPECT_FALSE(r.ReadInt(i));
    std::uint16_t w = 0;
    // Three bytes are too few for an int but enough for a word; this read succeeds only if the
    // failed ReadInt consumed nothing. The one byte left then fails the next.
    EXPECT_TRUE(r.ReadWord(w));
    EXPECT_FALSE(r.ReadWord(w));
    // The marker FF FF is readable, but only two of the four count bytes follow; the reader must
    // step back over the marker too.
    const std::string cutCount = Bytes({0xFF, 0xFF, 1, 2});
    CArchiveReader rc(cutCount);
    EXPECT_FALSE(rc.ReadCount(count));
    EXPECT_EQ(rc.Position(), 0u);
}

TEST(ArchiveTest, ObjectTags) {
    std::string out;
    CArchiveWriter w(out);
    w.WriteNewClass(1, "CLink");
    w.WriteClassRef(1);
    w.WriteWord(0x0000);
    w.WriteWord(0x0002);
    // 0x7FFF is an escape: the tag proper follows as four bytes, with the class flag in bit 31
    // instead of bit 15. These two writes therefore read back as one tag, a reference to class 1.
    w.WriteWord(0x7FFF);
    w.WriteDWord(0x80000001u);
    // Six bytes of marker, schema and name length, five of the name without a terminator, and two
    // for the class reference 0x8001 make the 13.
    EXPECT_EQ(out.substr(0, 13),
              Bytes({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}) + "CLink" + Bytes({0x01, 0x80}));

    CArchiveReader r(out);
    CArchiveTag t;
    ASSERT_TRUE(r.ReadTag(t));
    EXPECT_EQ(t.m_eKind, CArchiveTag::kNewClass);
    EXPECT_EQ(t.m_wSchema, 1);
    EXPECT_EQ(t.m_strClassName, "CLink");
    const std::pair<CArchiveTag::EKind, std::uint32_t> rest[] = {
        {CArchiveTag::kClassRef, 1},
        {CArchiveTag::kNull, 0},
        {CArchiveTag::kObjectRef, 2},
        {CArchiveTag::kClassRef, 1},
    };
    for (const auto& [kind, number] : rest) {
        ASSERT_TRUE(r.ReadTag(t));
        EXPECT_EQ(t.m_eKind, kind);
        EXPECT_EQ(t.m_nNumber, number);
    }
    EXPECT_FALSE(r.ReadTag(t));

    // A class name longer than the rest of the input.
    const std::string cut = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'L'});
    CArchiveReader rcut(cut);
    EXPECT_FALSE(rcut.ReadTag(t));
    // Marker, schema and length were all complete; the missing three letters must undo them as
    // well.
    EXPECT_EQ(rcut.Position(), 0u);
}

}  // namespace
