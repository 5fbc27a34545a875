// The two store files: data.ini (the settings record alone) and links.dat (the link list
// as an object array). Loading keeps what a damaged file still holds and moves the file
// aside; saving goes through a temporary file, so a failed save leaves the old file whole.
//
// How the main window uses it (dir = the start directory):
//   LoadStores: LoadSettings(JoinPath(dir, kSettingsFileName), m_data), then, when the
//     password came out empty, ask the IPasswordStore (model/PasswordStore.h) for the
//     record's key, or else hand it the password from the file;
//     LoadLinks(JoinPath(dir, kLinksFileName), m_links), then a row for every link (their
//     m_iListID are as stored). kDamaged and kUnreadable are worth a German message with
//     m_parse.m_nKept, m_strDamagedPath or m_strError; kMissing is the normal first start.
//     Note that an unreadable store (kUnreadable) would be replaced by the next save.
//   SaveStores: StorePassword when the password or its key changed, SaveSettings, then
//     SaveLinks; each result names the file and the system's reason when it failed. To
//     write elsewhere (another thread), serialise with SettingsToBytes / LinksToBytes on
//     the UI thread and hand the bytes to WriteFileAtomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Link.h"
#include "model/StoreIdentity.h"

class CData;

inline constexpr const char* kSettingsFileName = "data.ini";
inline constexpr const char* kLinksFileName = "links.dat";
// The class a link is stored as in links.dat, and its schema.
inline constexpr const char* kLinkClassName = "CLink";
inline constexpr std::uint16_t kLinkSchema = 1;
// Number of fields in a settings record.
inline constexpr std::size_t kSettingsFieldCount = 13;

// --- bytes <-> records (no file access; safe to call on any thread for separate objects)

// SettingsToBytes and LinksToBytes replace `bytes`. They return false only when a string or
// the count is 4 GiB or more, which the file format cannot hold.

// The record, with an empty password field.
bool SettingsToBytes(const CData& data, std::string& bytes);
// The count, the class introduction before the first link, a class reference before each
// further one.
bool LinksToBytes(const CLinkArray& links, std::string& bytes);

// The same bytes in slices, for a caller that must not hold its thread for a whole long
// list: first the count of links the file will hold, then the objects of links [from, to)
// in as many calls as it likes (the link at index 0 introduces the class). Both append to
// `bytes` and return false only when a string or the count is too long for the format.
bool AppendLinksCount(std::size_t count, std::string& bytes);
bool AppendLinkObjects(const CLinkArray& links, std::size_t from, std::size_t to,
                       std::string& bytes);

struct CParseResult {
    enum EDamage { kNone, kTruncated, kBadForm };
    EDamage m_eDamage = kNone;    // kTruncated: ran out of bytes; kBadForm: a tag, class or
                                  // schema that is not the one this file holds
    std::size_t m_nKept = 0;      // settings fields or links read completely
    std::size_t m_nExpected = 0;  // 13, or the link count the file announced
    bool Complete() const { return m_eDamage == kNone; }
};

// Overwrites the fields of `data` in file order; when the bytes end early, the fields read
// completely are set and the others keep their values. Bytes after the record are ignored.
CParseResult SettingsFromBytes(std::string_view bytes, CData& data);
// What m_iListID of a link read from links.dat holds: the stored value, or its index (the
// row it gets in the window).
enum class ELinkIds { kAsStored, kRowIndex };
// Replaces the contents of `links` with the links read completely, in file order. Reserves
// no more entries than the bytes could hold. Bytes after the last link are ignored. A long
// list is read on several threads (model/StoreReader.h).
CParseResult LinksFromBytes(std::string_view bytes, CLinkArray& links,
                            ELinkIds ids = ELinkIds::kAsStored);

// --- files

struct CLoadResult {
    enum EState {
        kMissing,     // no such file: the records keep their values
        kOk,          // read completely
        kDamaged,     // see m_parse for what was kept; the file was moved to m_strDamagedPath
        kUnreadable,  // exists but could not be read (m_strError); the records are untouched
    };
    EState m_eState = kMissing;
    CParseResult m_parse;
    // kOk and kDamaged: the size and hash of the bytes read.
    CStoreIdentity m_identity;
    // kDamaged: where the damaged file now is. Empty when it could not be moved (then
    // m_strError says why, and the file is still at its old place).
    std::string m_strDamagedPath;
    std::string m_strError;  // the system's error text
    // data.ini only: the file held a password in clear (it is in the record now; the next
    // save writes the field empty).
    bool m_bPasswordInFile = false;
};

struct CSaveResult {
    bool m_bOk = true;
    std::string m_strPath;   // the file that was to be written
    std::string m_strError;  // the system's error text when !m_bOk
    int m_iErrno = 0;        // and its errno value
};

CLoadResult LoadSettings(const std::string& path, CData& data);
CLoadResult LoadLinks(const std::string& path, CLinkArray& links,
                      ELinkIds ids = ELinkIds::kAsStored);
// Both write through a temporary file as WriteFileAtomically does (`flushToDisk` false only
// for measurements). SaveLinks serialises as it writes, in small pieces.
CSaveResult SaveSettings(const std::string& path, const CData& data, bool flushToDisk = true);
CSaveResult SaveLinks(const std::string& path, const CLinkArray& links, bool flushToDisk = true);

// Writes `bytes` to a new temporary file beside `path`, flushes it to disk (unless
// `flushToDisk` is false, for measurements), and renames it over `path`. On any failure
// the temporary file is removed and `path` is as it was. Takes the old file's permission
// bits when there is one. Thread-safe.
CSaveResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                bool flushToDisk = true);
// The same for a file given in pieces, written one after the other (no joined copy).
CSaveResult WriteFileAtomically(const std::string& path, const std::vector<std::string>& pieces,
                                bool flushToDisk = true);

// The two steps of WriteFileAtomically apart, for a caller that has more to do between
// them: StageFile writes and flushes the temporary file (and the identity of its bytes),
// CommitStagedFile renames it over the path and flushes the folder, DiscardStagedFile
// removes it instead.
struct CStagedFile {
    std::string m_strTemp;
    std::string m_strPath;
    CStoreIdentity m_identity;
};
CSaveResult StageFile(const std::string& path, const std::vector<std::string>& pieces,
                      CStagedFile& staged, bool flushToDisk = true);
CSaveResult CommitStagedFile(const CStagedFile& staged, bool flushToDisk = true);
void DiscardStagedFile(const CStagedFile& staged);

// Moves a damaged store aside as "<path>.damaged-YYYYMMDD-HHMMSS" (local time), adding
// "-2", "-3"... when that name is taken; an existing file is never replaced. A file moved
// aside becomes readable by its owner only: an old data.ini may hold a password. Returns
// the new path, or an empty string with `error` set.
std::string MoveDamagedAside(const std::string& path, std::string& error);

// Empties the password field (field 2) of the settings record in the file at `path`, an old
// data.ini that was moved aside once its password had gone to the password store: the length
// prefix and the password become the one byte 00 of an empty text, every byte before and after
// stays, so the file reads as far as it did. The password's bytes are first overwritten with
// zeros in the file itself, then the shortened file replaces it through a temporary file with
// its permission bits. Nothing is written when field 2 is empty already or not whole (there is
// no password to take out); `blanked` tells whether one was.
CSaveResult BlankPasswordField(const std::string& path, bool& blanked);

// Removes what saves that were killed between writing and renaming left in `dir`: regular
// files named exactly as WriteFileAtomically names its temporary files for one of `names`
// (".<name>.tmp-<pid>-<n>"), whose process is gone. The file of a process that still runs
// (its save may be under way) stays, and so does every other name. Returns the file names
// removed.
std::vector<std::string> RemoveStaleTempFiles(const std::string& dir,
                                              const std::vector<std::string>& names);

// The system's text for an errno value (thread-safe).
std::string SystemErrorText(int err);

// dir + '/' + name (no doubled separator when dir already ends in one; empty dir: name).
std::string JoinPath(const std::string& dir, const std::string& name);
