// The lock file.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "model/Stores.h"

namespace {

long ReadPid(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return pid > 0 ? pid : 0;
}

}  // namespace

CFolderLock::~CFolderLock() {
    Release();
}

void CFolderLock::Release() {
    if (m_iFd >= 0) {
        ::close(m_iFd);  // drops the lock
        m_iFd = -1;
    }
}

CFolderLock::EResult CFolderLock::TryTake(const std::string& path, std::string& error) {
    if (m_iFd >= 0) return EResult::kTaken;
    m_lHolderPid = 0;
    // Another start may open the same file in the same moment, or (against the rule) a user
    // may have removed it: the lock only counts when the path still names the file locked.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Readable by others, so that another user's client sharing the folder can lock it
        // too; never through a symbolic link; not handed to the programs the client starts.
        bool writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EACCES) {
            // Another user's file in a shared folder: a lock needs no write access.
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            error = SystemErrorText(errno);
            return EResult::kUnavailable;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            error = "keine gewöhnliche Datei";
            return EResult::kUnavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK) {
                m_lHolderPid = ReadPid(fd);
                ::close(fd);
                return EResult::kHeld;
            }
            ::close(fd);
            error = SystemErrorText(err);
            return EResult::kUnavailable;
        }
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);  // replaced meanwhile: lock what the path names now
            continue;
        }
        if (writable) {
            const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
            }
        }
        m_iFd = fd;
        return EResult::kTaken;
    }
    error = "die Datei wird immer wieder ersetzt";
    return EResult::kUnavailable;
}
