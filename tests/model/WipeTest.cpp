// Wiping what held a password: every byte a string owns, a short text inside the object
// too, and growing a buffer that holds one without leaving a copy.
#include "model/Wipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of the buffer `text` owns, up to its capacity (read through the buffer itself,
// which the wipe keeps).
bool AllZero(const char* data, std::size_t capacity) {
    for (std::size_t i = 0; i < capacity; ++i) {
        if (data[i] != '\0') return false;
    }
    return true;
}

}  // namespace

TEST(WipeTest, WipeStringOverwritesTheWholeBufferShortAndLong) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"inside the object", "geheim"},
        {"on the heap", std::string(300, 'p')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        const char* data = text.data();
        const std::size_t capacity = text.capacity();
        WipeString(text);
        EXPECT_TRUE(text.empty()) << c.name;
        EXPECT_EQ(text.data(), data) << c.name << ": the buffer stays, wiped";
        EXPECT_TRUE(AllZero(data, capacity)) << c.name;
    }
    // A text that was longer once left its tail behind the end; that goes too.
    std::string shrunk(200, 'x');
    shrunk.resize(3);
    const char* data = shrunk.data();
    const std::size_t capacity = shrunk.capacity();
    WipeString(shrunk);
    EXPECT_TRUE(AllZero(data, capacity));
}

TEST(WipeTest, AppendAndReplaceGiveTheTextAndWipeWhatTheyLeave) {
    std::string out = "LOGIN anna ";
    out.shrink_to_fit();
    AppendSecret(out, std::string(100, 's'));
    EXPECT_EQ(out, "LOGIN anna " + std::string(100, 's'));

    std::string secret(50, 'a');
    ReplaceSecret(secret, "kurz");
    EXPECT_EQ(secret, "kurz");
    // Replaced within its buffer: no trace of the old text behind the new one.
    const char* data = secret.data();
    EXPECT_TRUE(AllZero(data + 5, secret.capacity() - 5));

    std::string guarded = std::string(40, 'g');
    const char* guardedData = guarded.data();
    const std::size_t guardedCapacity = guarded.capacity();
    { const CWipeOnExit wipe(guarded); }
    EXPECT_TRUE(guarded.empty());
    EXPECT_TRUE(AllZero(guardedData, guardedCapacity));
}
