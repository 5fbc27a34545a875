// Folder and file permissions as an ordinary user meets them, also when the tests run as
// root: while one of these lives, the calling thread has no CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH or CAP_FOWNER in its effective set (threads it starts meanwhile
// inherit that); the end restores them. Header-only, no Qt.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

class CWithoutFileOverride {
public:
    CWithoutFileOverride() {
        m_bHave = Get(m_saved);
        if (!m_bHave) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[cap / 32].effective &= ~(std::uint32_t{1} << (cap % 32));
        }
        m_bDropped = Set(reduced);
    }
    ~CWithoutFileOverride() {
        if (m_bDropped) Set(m_saved);
    }
    CWithoutFileOverride(const CWithoutFileOverride&) = delete;
    CWithoutFileOverride& operator=(const CWithoutFileOverride&) = delete;

    // False when the capabilities could not be read or lowered (then a root test would not
    // see the permissions and should skip).
    bool Active() const { return m_bDropped || (m_bHave && !HasOverride(m_saved)); }

private:
    static bool HasOverride(const __user_cap_data_struct (&data)[2]) {
        return (data[CAP_DAC_OVERRIDE / 32].effective >> (CAP_DAC_OVERRIDE % 32)) & 1;
    }
    static bool Get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2]{};
    bool m_bHave = false;
    bool m_bDropped = false;
};
