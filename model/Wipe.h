// Overwriting what held a password before its memory goes back to the allocator: a freed
// block keeps its bytes until it is reused, where a core file or a reader of the process's
// memory would find them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Overwrites `size` bytes at `data` in a way the compiler may not leave out.
void WipeBytes(void* data, std::size_t size) noexcept;

// Overwrites every byte `text` owns (its whole capacity: a short text lives inside the
// object itself) and leaves it empty, its buffer still allocated.
void WipeString(std::string& text) noexcept;

// Appends `secret` to `out` without leaving a copy behind: when `out` must grow, its old
// buffer is overwritten before it is given back.
void AppendSecret(std::string& out, std::string_view secret);

// Makes `secret` hold `value`; its old bytes are overwritten first.
void ReplaceSecret(std::string& secret, std::string_view value);

// Wipes the string it watches when the scope ends, however it is left.
class CWipeOnExit {
public:
    explicit CWipeOnExit(std::string& text) : m_text(text) {}
    ~CWipeOnExit() { WipeString(m_text); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    std::string& m_text;
};
