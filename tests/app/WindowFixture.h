// What the main window tests share: a private start folder, the recording services, the bytes
// of data.ini, and a way to run the window modally while a test acts on it.
#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/Link.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "tests/support/EventLoopWaits.h"

// Remembers what the window hands over and under which account; answers a load with what
// `m_kept` holds for the account, at once, or later when `m_bHoldLoads` is set (then
// AnswerLoads answers them). `m_bRefuse` refuses every write, as a missing keyring does.
class CFakePasswordStore : public IPasswordStore {
public:
    struct Stored {
        std::string account;
        std::string password;
        bool operator==(const Stored&) const = default;
    };
    void StorePassword(const CPasswordKey& key, const std::string& password,
                       StoreDone done) override {
        m_stored.push_back({key.Account(), password});
        if (!m_bRefuse) {
            if (password.empty()) {
                m_kept.erase(key.Account());
            } else {
                m_kept[key.Account()] = password;
            }
        }
        if (done) done(!m_bRefuse, m_bRefuse ? CText::Value("abgelehnt") : CText());
    }
    void LoadPassword(const CPasswordKey& key, LoadDone done) override {
        m_loads.push_back(key.Account());
        if (m_bHoldLoads) {
            m_held.push_back({key.Account(), std::move(done)});
            return;
        }
        Answer(key.Account(), done);
    }
    // Answers the loads held so far, oldest first.
    void AnswerLoads() {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& h : held) Answer(h.first, h.second);
    }
    std::vector<Stored> m_stored;
    std::vector<std::string> m_loads;
    std::map<std::string, std::string> m_kept;  // by account
    bool m_bHoldLoads = false;
    bool m_bRefuse = false;

private:
    void Answer(const std::string& account, const LoadDone& done) {
        const auto it = m_kept.find(account);
        done(it != m_kept.end(), it != m_kept.end() ? it->second : std::string());
    }
    std::vector<std::pair<std::string, LoadDone>> m_held;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // What a window keeps in the user's configuration (Auto-Update, its size) stays
        // with this test: later tests in the same process start from nothing again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, PathOf("config"));
    }

    std::string Dir() const { return QFile::encodeName(m_dir.path()).toStdString(); }
    QString PathOf(const char* name) const {
        return QDir(m_dir.path()).filePath(QLatin1String(name));
    }

    std::string Read(const char* name) const {
        QFile f(PathOf(name));
        if (!f.open(QIODevice::ReadOnly)) {
            return "<missing>";
        }
        return f.readAll().toStdString();
    }
    void Write(const char* name, const std::string& bytes) const {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // The record of a user of `server`, with no password, the proxy at 127.0.0.1:3128
    // when `proxy` is set.
    static CData Settings(const std::string& server, const std::string& user, bool proxy = false) {
        CData data;
        data.SetServer(server, 5560, user, "", proxy, "127.0.0.1", proxy ? 3128 : 8080);
        return data;
    }
    // data.ini as the record would write it: field 2, the password, always empty.
    static std::string SettingsBytes(const CData& data) {
        std::string bytes;
        EXPECT_TRUE(SettingsToBytes(data, bytes));
        return bytes;
    }
    // data.ini as an older program wrote it: the empty password field after the user field
    // holds `password` in clear, length-prefixed. User and password are below 255 bytes, so
    // each length is one byte.
    static std::string OldSettingsBytes(const CData& data, const std::string& password) {
        std::string bytes = SettingsBytes(data);
        bytes.replace(1 + data.m_strUser.size(), 1, static_cast<char>(password.size()) + password);
        return bytes;
    }
    // A data.ini that holds `data`.
    void WriteSettings(const CData& data) const { Write("data.ini", SettingsBytes(data)); }

    // Runs a fresh window in the start folder; `act` runs once the modal loop runs and must
    // end the window (or the test does, after it). Returns DoModal's result.
    int Run(const std::function<void(CMainDialog&)>& act, bool useStartDir = true) {
        CMainDialog dlg(m_boxes, m_files, m_passwords);
        if (useStartDir) {
            dlg.SetStartDir(Dir());
        }
        QTimer::singleShot(0, &dlg, [&] { act(dlg); });
        // A safety net, so a test that fails to end the window fails instead of hanging.
        QTimer::singleShot(20000, &dlg, [&] {
            ADD_FAILURE() << "window did not end";
            dlg.EndDialog(-2);
        });
        return dlg.DoModal();
    }

    // Lets the event loop run until `done` holds (or a generous bound passes).
    static bool WaitFor(const std::function<bool()>& done) { return RunUntil(done, 10000); }

    static std::string LinksBytes(const CLinkArray& links) {
        std::string bytes;
        EXPECT_TRUE(LinksToBytes(links, bytes));
        return bytes;
    }
    static std::string DefaultSettingsBytes() { return SettingsBytes(CData()); }

    QTemporaryDir m_dir;
    CRecordingMessageBoxService m_boxes;
    CRecordingFileDialogService m_files;
    CFakePasswordStore m_passwords;
};
