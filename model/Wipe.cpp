// Wiping secrets: explicit_bzero is a call the optimiser may not drop as a dead store.
#include "model/Wipe.h"

#include <string.h>

#include <utility>

void WipeBytes(void* data, std::size_t size) noexcept {
    if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

void WipeString(std::string& text) noexcept {
    // Up to the capacity: a text that was longer once left its tail behind the end. resize
    // within the capacity never moves the buffer.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

void AppendSecret(std::string& out, std::string_view secret) {
    if (out.size() + secret.size() > out.capacity()) {
        std::string grown;
        grown.reserve(out.size() + secret.size());
        grown.append(out);
        WipeString(out);
        out.swap(grown);
    }
    out.append(secret);
}

void ReplaceSecret(std::string& secret, std::string_view value) {
    WipeString(secret);
    AppendSecret(secret, value);
}
