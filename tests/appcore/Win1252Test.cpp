// The Windows-1252 codec: every byte round-trips, unrepresentable characters are refused
// (never replaced), and URLs carry them percent-encoded as UTF-8.
#include "platform/Win1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Position and value match: the byte at index i is i, so a wrong character in a decoded text
// points straight at its byte. The zero byte comes first, so a codec that stops at a terminator
// fails at once.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        // From 128 up the value does not fit a signed char; the cast keeps the bit pattern, so
        // 0xE4 stays 0xE4.
        bytes += static_cast<char>(i);
    }
    return bytes;
}

}  // namespace

TEST(Win1252, EveryByteRoundTrips) {
    const std::string bytes = AllBytes();
    const QString text = Win1252::ToQString(bytes);
    // One UTF-16 unit per byte, which makes an index in the text also an index in the bytes.
    ASSERT_EQ(text.size(), 256);
    const Win1252::CEncodeResult back = Win1252::FromQString(text);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, bytes);
    // Success needs a value outside the valid indexes, since 0 means that the first character was
    // refused.
    EXPECT_EQ(back.badIndex, -1);
}

TEST(Win1252, CharactersOfNotableBytes) {
    struct Case {
        unsigned char byte;
        char16_t ch;
    } const cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C},
        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xDF, 0x00DF},
        {0xE4, 0x00E4}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(Win1252::CharOf(c.byte), c.ch);
        // Built by count and not from a C string, so that 0x00 gives a string of length one
        // instead of an empty one.
        const std::string one(1, static_cast<char>(c.byte));
        EXPECT_EQ(Win1252::ToQString(one), QString(QChar(c.ch)));
    }
}

TEST(Win1252, GermanTextBecomesItsBytes) {
    const Win1252::CEncodeResult r = Win1252::FromQString(u"Grüße äöü € „x“ – ™");
    ASSERT_TRUE(r.ok);
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the "e" of "Grüße" is one.
    EXPECT_EQ(r.bytes,
              "Gr\xFC\xDF"
              "e \xE4\xF6\xFC \x80 \x84x\x93 \x96 \x99");
}

TEST(Win1252, RefusesWhatItCannotHoldAndSaysWhere) {
    struct Case {
        const char16_t* text;
        qsizetype index;
        char32_t ch;
    } const cases[] = {
        {u"ab\u2603c", 2, 0x2603},  // a snowman
        {u"\u0080", 0, 0x0080},     // C1 control that has no byte (0x80 is the euro)
        {u"\u009F", 0, 0x009F},
        {u"\u0100", 0, 0x0100},                    // just past Latin-1
        {u"x\U0001F600", 1, 0x1F600},              // a surrogate pair is one character
        {u"ok\xD800z", 2, 0xD800},                 // a lone surrogate
        {u"\u00E4\u20AC\u4E2D\u2603", 2, 0x4E2D},  // the first one is reported
    };
    for (const Case& c : cases) {
        // Reads up to the terminating zero, so a case cannot contain U+0000.
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const Win1252::CEncodeResult r = Win1252::FromQString(text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.bytes.empty());  // nothing half-converted, no '?'
        // The index counts UTF-16 units from 0. In the last case ä and € at 0 and 1 can be
        // encoded, so 2 is reported, yet their bytes are not returned.
        EXPECT_EQ(r.badIndex, c.index);
        EXPECT_EQ(r.badChar, c.ch);
    }
}

TEST(Win1252, UrlsCarryTheRestPercentEncodedAsUtf8) {
    struct Case {
        const char16_t* text;
        const char* bytes;
    } const cases[] = {
        {u"http://host/a b.zip", "http://host/a b.zip"},
        {u"http://host/\u00E4\u20AC", "http://host/\xE4\x80"},     // held by Windows-1252
        {u"http://host/%41", "http://host/%41"},                   // existing escapes stay
        {u"http://host/\u0100", "http://host/%C4%80"},             // two UTF-8 bytes
        {u"http://host/\u2603.txt", "http://host/%E2%98%83.txt"},  // three
        {u"http://host/\U0001F600", "http://host/%F0%9F%98%80"},   // four, from a pair
        {u"http://host/\xDC00x", "http://host/%EF%BF%BDx"},        // lone surrogate
        {u"\u0080", "%C2%80"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // U+0100 shows the escape: its UTF-8 form is C4 80, written as %C4%80 in capitals. A lone
        // surrogate has no UTF-8 form and goes out as U+FFFD, EF BF BD.
        EXPECT_EQ(Win1252::FromQStringPercentEncoded(text), std::string(c.bytes));
    }
}

TEST(Win1252, LongTextRoundTrips) {
    // Several megabytes of every byte value in turn.
    std::string bytes;
    const std::string all = AllBytes();
    // 16384 rounds of 256 bytes make 4 MiB.
    for (int i = 0; i < 16 * 1024; ++i) {
        bytes += all;
    }
    const QString text = Win1252::ToQString(bytes);
    ASSERT_EQ(text.size(), static_cast<qsizetype>(bytes.size()));
    const Win1252::CEncodeResult back = Win1252::FromQString(text);
    ASSERT_TRUE(back.ok);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(back.bytes == bytes);
    // Each character here has a byte, so nothing is escaped, not even the percent sign itself.
    EXPECT_TRUE(Win1252::FromQStringPercentEncoded(text) == bytes);
}

TEST(Win1252, EmptyText) {
    EXPECT_TRUE(Win1252::ToQString("").isEmpty());
    // A null QString counts as a success with no bytes, so only ok tells it from a refusal, which
    // leaves bytes empty too.
    const Win1252::CEncodeResult r = Win1252::FromQString(QString());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.bytes.empty());
}
