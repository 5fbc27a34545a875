// The export's file: through symbolic links, keeping hard links, in place where the folder
// refuses a new file.
#include "model/ChosenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAllAt(int fd, std::string_view bytes, off_t& offset) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, std::min<std::size_t>(left, 1 << 30), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // no progress: as a full disk, never spin
            return false;
        }
        p += n;
        offset += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the pieces over the existing file, then cuts it to their length. 0 or the errno
// value; `overwritten` tells whether any of the old content may have changed.
int WriteInPlace(const std::string& path, const std::vector<std::string>& pieces, bool flushToDisk,
                 bool& overwritten) {
    overwritten = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    auto fail = [&](int err) {
        ::close(fd);
        return err;
    };
    off_t total = 0;
    for (const std::string& piece : pieces) total += static_cast<off_t>(piece.size());
    // The room first, without changing the size: a full disk or quota shows here, while the
    // old content is still whole. File systems that cannot reserve are written as they are.
    if (total > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, total) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        return fail(errno);
    }
    overwritten = true;
    off_t offset = 0;
    for (const std::string& piece : pieces) {
        if (!WriteAllAt(fd, piece, offset)) return fail(errno != 0 ? errno : EIO);
    }
    if (::ftruncate(fd, total) != 0) return fail(errno);
    if (flushToDisk && ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) return errno;
    return 0;
}

// The folder takes no new file, or the file may not be replaced (a mount of the file
// itself, a sticky folder), while the file may still be written.
bool ReplacingRefused(int err) {
    return err == EACCES || err == EPERM || err == EBUSY;
}

CChosenFileResult InPlace(const std::string& path, const std::string& target,
                          const std::vector<std::string>& pieces, bool flushToDisk) {
    CChosenFileResult r;
    r.m_strTarget = target;
    r.m_bInPlace = true;
    r.m_save.m_strPath = path;
    const int err = WriteInPlace(target, pieces, flushToDisk, r.m_bOldOverwritten);
    if (err != 0) {
        r.m_save.m_bOk = false;
        r.m_save.m_iErrno = err;
        r.m_save.m_strError = SystemErrorText(err);
    } else {
        r.m_bOldOverwritten = false;
    }
    return r;
}

}  // namespace

int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            // A link to nothing: the target is made (the folder's absence shows on writing).
            return errno == ENOENT ? 0 : errno;
        }
        if (!S_ISLNK(st.st_mode)) return 0;
        if (hop == kMaxLinkHops) break;
        std::string content(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(target.c_str(), content.data(), content.size());
            if (n < 0) return errno;
            if (static_cast<std::size_t>(n) < content.size()) {
                content.resize(static_cast<std::size_t>(n));
                break;
            }
            content.resize(content.size() * 2);  // it grew meanwhile
        }
        if (content.empty()) return ENOENT;
        target = content.front() == '/' ? content : JoinPath(FolderOf(target), content);
    }
    return ELOOP;
}

CChosenFileResult WriteChosenFile(const std::string& path, const std::vector<std::string>& pieces,
                                  bool flushToDisk) {
    CChosenFileResult r;
    r.m_save.m_strPath = path;
    std::string target;
    if (const int err = FollowLinks(path, target); err != 0) {
        r.m_save.m_bOk = false;
        r.m_save.m_iErrno = err;
        r.m_save.m_strError = SystemErrorText(err);
        return r;
    }
    r.m_strTarget = target;
    struct stat st {};
    const bool existing = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A rename would give this name a file of its own and leave the other names the old one.
    if (existing && st.st_nlink > 1) return InPlace(path, target, pieces, flushToDisk);

    // Failing to make the temporary file (the folder) or to rename it (a sticky folder, a
    // mount of the file itself) leaves the file untouched, and it may still be writable.
    CSaveResult replaced = WriteFileAtomically(target, pieces, flushToDisk);
    if (!replaced.m_bOk && existing && ReplacingRefused(replaced.m_iErrno)) {
        return InPlace(path, target, pieces, flushToDisk);
    }
    replaced.m_strPath = path;
    r.m_save = replaced;
    return r;
}
