// What the main window tests share: a private start folder, the recording services, and a
// way to run the window modally while a test acts on it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/Link.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"

// Remembers what the window hands over; answers a load with `m_strKept` when set.
class CFakePasswordStore : public IPasswordStore {
public:
    void StorePassword(const std::string& password) override { m_stored.push_back(password); }
    void LoadPassword(std::function<void(bool, const std::string&)> done) override {
        done(!m_strKept.empty(), m_strKept);
    }
    std::vector<std::string> m_stored;
    std::string m_strKept;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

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
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    static std::string LinksBytes(const CLinkArray& links) {
        std::string bytes;
        EXPECT_TRUE(LinksToBytes(links, bytes));
        return bytes;
    }
    static std::string DefaultSettingsBytes() {
        std::string bytes;
        EXPECT_TRUE(SettingsToBytes(CData(), bytes));
        return bytes;
    }

    QTemporaryDir m_dir;
    CRecordingMessageBoxService m_boxes;
    CRecordingFileDialogService m_files;
    CFakePasswordStore m_passwords;
};
