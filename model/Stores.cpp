// Reading and writing data.ini and links.dat. A store is read whole into memory and parsed
// from there; it is written to a temporary file that replaces the old one only when every
// byte is on disk.
#include "model/Stores.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "model/Archive.h"
#include "model/Data.h"
#include "model/StoreReader.h"
#include "model/Wipe.h"

namespace {

std::string ErrorText(int err) {
    char buf[256];
    // GNU strerror_r: thread-safe, returns the text (maybe not in buf).
    return strerror_r(err, buf, sizeof buf);
}

CSaveResult Failure(const std::string& path, int err) {
    CSaveResult r;
    r.m_bOk = false;
    r.m_strPath = path;
    r.m_strError = ErrorText(err);
    r.m_iErrno = err;
    return r;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::min<std::size_t>(left, 1 << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // no progress: treat as a full disk, never spin
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string Dirname(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Moves `from` to `to` unless `to` exists. Returns 0 or the errno value.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // No hard links either (FAT): look first, then move.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// `secret`: the bytes may hold a password (an old data.ini), so they are overwritten once
// parsed.
template <typename Parse>
CLoadResult LoadStore(const std::string& path, Parse parse, bool secret = false) {
    CLoadResult r;
    CStoreReader::CFileBytes bytes;
    if (const int err = CStoreReader::ReadFile(path, bytes); err != 0) {
        r.m_eState = err == ENOENT ? CLoadResult::kMissing : CLoadResult::kUnreadable;
        if (err != ENOENT) r.m_strError = ErrorText(err);
        return r;
    }
    r.m_parse = parse(bytes.View());
    r.m_identity = bytes.m_identity;
    if (secret) WipeBytes(bytes.m_pData.get(), bytes.m_nSize);
    CStoreReader::ReleaseLater(std::move(bytes));
    if (r.m_parse.Complete()) {
        r.m_eState = CLoadResult::kOk;
        return r;
    }
    // Moved aside so that the next save cannot destroy what may still be rescued.
    r.m_eState = CLoadResult::kDamaged;
    r.m_strDamagedPath = MoveDamagedAside(path, r.m_strError);
    return r;
}

std::atomic<unsigned> g_tempCounter{0};

// The temporary file of a save is ".<store>" + kTempInfix + "<pid>-<n>" beside the store.
constexpr std::string_view kTempInfix = ".tmp-";

// A run of decimal digits as our own writer prints a number: no sign, no leading zero
// (other than "0" itself), at most `max`. Returns false for anything else.
bool ParseNumber(std::string_view digits, unsigned long long max, unsigned long long& value) {
    if (digits.empty() || digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) {
        return false;
    }
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        const unsigned long long next = value * 10 + static_cast<unsigned>(c - '0');
        if (next / 10 != value || next > max) return false;
        value = next;
    }
    return true;
}

// The writer's process id when `fileName` is the temporary file of a save of `store`.
bool TempFileOwner(std::string_view fileName, std::string_view store, pid_t& pid) {
    if (fileName.size() < 1 + store.size() + kTempInfix.size() || fileName[0] != '.' ||
        fileName.substr(1, store.size()) != store ||
        fileName.substr(1 + store.size(), kTempInfix.size()) != kTempInfix) {
        return false;
    }
    const std::string_view rest = fileName.substr(1 + store.size() + kTempInfix.size());
    const auto dash = rest.find('-');
    unsigned long long process = 0;
    unsigned long long counter = 0;
    if (dash == std::string_view::npos || !ParseNumber(rest.substr(0, dash), INT_MAX, process) ||
        !ParseNumber(rest.substr(dash + 1), UINT_MAX, counter) || process == 0) {
        return false;
    }
    pid = static_cast<pid_t>(process);
    return true;
}

bool ProcessRuns(pid_t pid) {
    // EPERM: it runs, as another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Creates a temporary file beside `path`, lets `fill(fd)` write it (returning 0 or an errno
// value), flushes it and closes it; `temp` names it. On failure the temporary file goes.
template <typename Fill>
CSaveResult WriteTemp(const std::string& path, bool flushToDisk, Fill fill, std::string& temp) {
    const auto slash = path.rfind('/');
    const std::string dir = Dirname(path);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // Our own unique name rather than mkstemp: open's mode goes through the umask, so a new
    // store gets the permissions any new file of the user gets.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "%.*s%ld-%u", static_cast<int>(kTempInfix.size()),
                      kTempInfix.data(), static_cast<long>(::getpid()), g_tempCounter.fetch_add(1));
        temp = (slash == std::string::npos ? std::string() : dir + "/") + "." + base + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failure(path, errno);
    }
    if (fd < 0) return Failure(path, EEXIST);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure(path, err);
    };
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (const int err = fill(fd); err != 0) return fail(err);
    if (flushToDisk && ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Failure(path, err);
    }
    return CSaveResult{true, path, {}};
}

// Renames the written temporary file over `path`; on failure it goes.
CSaveResult CommitTemp(const std::string& temp, const std::string& path, bool flushToDisk) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Failure(path, err);
    }
    if (flushToDisk) {
        // The rename itself is only durable once the folder is flushed.
        const int dfd = ::open(Dirname(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return CSaveResult{true, path, {}};
}

template <typename Fill>
CSaveResult WriteThroughTemp(const std::string& path, bool flushToDisk, Fill fill) {
    std::string temp;
    CSaveResult r = WriteTemp(path, flushToDisk, fill, temp);
    return r.m_bOk ? CommitTemp(temp, path, flushToDisk) : r;
}

// Serialises the link list into `chunk`, handing it to `drain` (false: a failed write)
// whenever it has grown to `drainAt` bytes, and at the end. `formatFailed` tells a string
// or count too long for the format.
template <typename Drain>
bool SerializeLinks(const CLinkArray& links, std::string& chunk, std::size_t drainAt, Drain drain,
                    bool& formatFailed) {
    formatFailed = !AppendLinksCount(links.size(), chunk);
    for (std::size_t i = 0; i < links.size() && !formatFailed; ++i) {
        formatFailed = !AppendLinkObjects(links, i, i + 1, chunk);
        if (chunk.size() >= drainAt) {
            if (!drain(chunk)) return false;
            chunk.clear();
        }
    }
    return formatFailed || chunk.empty() || drain(chunk);
}

}  // namespace

bool SettingsToBytes(const CData& data, std::string& bytes) {
    bytes.clear();
    CArchiveWriter ar(bytes);
    data.Serialize(ar);
    return !ar.Failed();
}

bool LinksToBytes(const CLinkArray& links, std::string& bytes) {
    bytes.clear();
    // One pass to size the buffer saves the copies of its regrowth.
    std::size_t size = 6;
    for (const auto& link : links) {
        size += 11 + 24 + 4 + 5 * 7 + link->DownloadDir().size() + link->Error().size() +
                link->FileName().size() + link->Status().size() + link->URL().size();
    }
    bytes.reserve(size);
    bool formatFailed = false;
    SerializeLinks(
        links, bytes, static_cast<std::size_t>(-1), [](std::string&) { return true; },
        formatFailed);
    return !formatFailed;
}

bool AppendLinksCount(std::size_t count, std::string& bytes) {
    CArchiveWriter ar(bytes);
    ar.WriteCount(count);
    return !ar.Failed();
}

bool AppendLinkObjects(const CLinkArray& links, std::size_t from, std::size_t to,
                       std::string& bytes) {
    CArchiveWriter ar(bytes);
    for (std::size_t i = from; i < to && i < links.size(); ++i) {
        if (i == 0) {
            ar.WriteNewClass(kLinkSchema, kLinkClassName);
        } else {
            ar.WriteClassRef(1);
        }
        links[i]->Serialize(ar);
    }
    return !ar.Failed();
}

CParseResult SettingsFromBytes(std::string_view bytes, CData& data) {
    CArchiveReader ar(bytes);
    CParseResult r;
    r.m_nExpected = kSettingsFieldCount;
    r.m_nKept = static_cast<std::size_t>(data.ReadFields(ar));
    if (r.m_nKept < kSettingsFieldCount) r.m_eDamage = CParseResult::kTruncated;
    return r;
}

CParseResult LinksFromBytes(std::string_view bytes, CLinkArray& links, ELinkIds ids) {
    return CStoreReader::ParseLinks(bytes, links, ids == ELinkIds::kRowIndex);
}

CLoadResult LoadSettings(const std::string& path, CData& data) {
    CLoadResult r = LoadStore(
        path, [&](std::string_view bytes) { return SettingsFromBytes(bytes, data); }, true);
    // Field 2 is the second field: it was read when at least two fields were.
    r.m_bPasswordInFile = r.m_parse.m_nKept >= 2 && !data.m_strPassword.empty();
    return r;
}

CLoadResult LoadLinks(const std::string& path, CLinkArray& links, ELinkIds ids) {
    return LoadStore(path,
                     [&](std::string_view bytes) { return LinksFromBytes(bytes, links, ids); });
}

CSaveResult SaveSettings(const std::string& path, const CData& data, bool flushToDisk) {
    std::string bytes;
    if (!SettingsToBytes(data, bytes)) return Failure(path, EFBIG);
    return WriteFileAtomically(path, bytes, flushToDisk);
}

CSaveResult SaveLinks(const std::string& path, const CLinkArray& links, bool flushToDisk) {
    // Written as it is serialised, in small pieces: a million links need no second copy of
    // the whole file in memory.
    constexpr std::size_t kChunk = 64 * 1024;
    return WriteThroughTemp(path, flushToDisk, [&](int fd) {
        std::string chunk;
        chunk.reserve(kChunk + 4096);
        bool formatFailed = false;
        const bool written = SerializeLinks(
            links, chunk, kChunk, [&](std::string& c) { return WriteAll(fd, c); }, formatFailed);
        if (!written) return errno != 0 ? errno : EIO;
        return formatFailed ? EFBIG : 0;
    });
}

CSaveResult WriteFileAtomically(const std::string& path, std::string_view bytes, bool flushToDisk) {
    return WriteThroughTemp(path, flushToDisk, [&](int fd) {
        return WriteAll(fd, bytes) ? 0 : (errno != 0 ? errno : EIO);
    });
}

CSaveResult WriteFileAtomically(const std::string& path, const std::vector<std::string>& pieces,
                                bool flushToDisk) {
    return WriteThroughTemp(path, flushToDisk, [&](int fd) {
        for (const std::string& piece : pieces) {
            if (!WriteAll(fd, piece)) return errno != 0 ? errno : EIO;
        }
        return 0;
    });
}

CSaveResult StageFile(const std::string& path, const std::vector<std::string>& pieces,
                      CStagedFile& staged, bool flushToDisk) {
    staged = CStagedFile{{}, path, {}};
    CStoreIdentityBuilder identity;
    CSaveResult r = WriteTemp(
        path, flushToDisk,
        [&](int fd) {
            for (const std::string& piece : pieces) {
                identity.Update(piece);
                if (!WriteAll(fd, piece)) return errno != 0 ? errno : EIO;
            }
            return 0;
        },
        staged.m_strTemp);
    if (r.m_bOk) staged.m_identity = identity.Finish();
    return r;
}

CSaveResult CommitStagedFile(const CStagedFile& staged, bool flushToDisk) {
    return CommitTemp(staged.m_strTemp, staged.m_strPath, flushToDisk);
}

void DiscardStagedFile(const CStagedFile& staged) {
    if (!staged.m_strTemp.empty()) ::unlink(staged.m_strTemp.c_str());
}

std::string MoveDamagedAside(const std::string& path, std::string& error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = path + ".damaged-" + stamp;
    for (int n = 1; n < 10000; ++n) {
        const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
        const int err = RenameNoReplace(path, target);
        if (err == 0) {
            // Only a file: a folder without its x bit could not even be looked into.
            struct stat st {};
            if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                ::chmod(target.c_str(), S_IRUSR | S_IWUSR);
            }
            error.clear();
            return target;
        }
        if (err != EEXIST) {
            error = ErrorText(err);
            return {};
        }
    }
    error = ErrorText(EEXIST);
    return {};
}

CSaveResult BlankPasswordField(const std::string& path, bool& blanked) {
    blanked = false;
    CStoreReader::CFileBytes file;
    if (const int err = CStoreReader::ReadFile(path, file, 1); err != 0) return Failure(path, err);
    struct CWipeFile {
        CStoreReader::CFileBytes& m_file;
        ~CWipeFile() { WipeBytes(m_file.m_pData.get(), m_file.m_nSize); }
    } wipeFile{file};
    const std::string_view bytes = file.View();
    CArchiveReader ar(bytes);
    if (!ar.SkipString()) return CSaveResult{true, path, {}};
    const std::size_t from = ar.Position();
    if (!ar.SkipString()) return CSaveResult{true, path, {}};
    const std::size_t to = ar.Position();
    if (to - from <= 1) return CSaveResult{true, path, {}};  // the one byte 00: empty already

    // In place first: the file's own blocks lose the password, not only its next version.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Failure(path, errno);
    const std::string zeros(to - from, '\0');
    const bool overwritten = ::pwrite(fd, zeros.data(), zeros.size(), static_cast<off_t>(from)) ==
                                 static_cast<ssize_t>(zeros.size()) &&
                             ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!overwritten) return Failure(path, err != 0 ? err : EIO);

    const std::vector<std::string> pieces = {std::string(bytes.substr(0, from)),
                                             std::string(1, '\0'), std::string(bytes.substr(to))};
    CSaveResult r = WriteFileAtomically(path, pieces);
    blanked = true;  // the password's bytes are zeros now, even if the shorter file is not in place
    return r;
}

std::string SystemErrorText(int err) {
    return ErrorText(err);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::vector<std::string> RemoveStaleTempFiles(const std::string& dir,
                                              const std::vector<std::string>& names) {
    std::vector<std::string> removed;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return removed;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view fileName = entry->d_name;
        pid_t pid = 0;
        const bool ours = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return TempFileOwner(fileName, name, pid);
        });
        if (!ours || ProcessRuns(pid)) continue;
        const std::string path = JoinPath(dir, std::string(fileName));
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) removed.emplace_back(fileName);
    }
    ::closedir(d);
    return removed;
}
