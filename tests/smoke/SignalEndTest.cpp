// The real client under Xvfb (xcb) ended by a signal while a box is open: the start-up box
// about a damaged store, the "reset Liste " question. The process ends soon, with the stores
// as they were before the box; a signal whose save fails ends with a nonzero status.
// Runs on a virtual display of its own (tests/support/with_xvfb.sh, see CMakeLists.txt);
// KAVEX_CLIENT names the client binary.
#include <QPushButton>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "tests/support/ClientProcess.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

// The main window's title: "Kavex Client", and the start folder's name after a dash outside
// the user's data folder.
const std::string kMainWindow = "Kavex Client( — |$)";

std::string ThreeLinks(std::size_t keep = 3) {
    CLinkArray links;
    for (const char* url :
         {"http://a.example/eins.zip", "http://b.example/zwei.iso", "http://c.example/drei.tar"}) {
        if (links.size() == keep) break;
        links.push_back(std::make_unique<CLink>(url, 0, 0, "local"));
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    std::string bytes;
    EXPECT_TRUE(LinksToBytes(links, bytes));
    return bytes;
}

// The output of a short command, without its last line break.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Waits, within a generous bound, until `done` holds.
bool WaitFor(const std::function<bool()>& done, int boundMs = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The first visible window whose title starts with `title` (Qt adds " — Kavex Client" to
// the boxes' titles under xcb), or "".
std::string FindWindow(const std::string& title) {
    const std::string ids =
        Shell("xdotool search --onlyvisible --name '^" + title + "' 2>/dev/null");
    return ids.substr(0, ids.find('\n'));
}

// Where the "reset Liste " button's centre is in the main window, from the window itself
// built here on the offscreen platform with the same fonts.
QPoint ResetButtonCentre() {
    CRecordingMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    CMainDialog window(boxes, files, passwords);
    EXPECT_TRUE(window.Create());
    QPushButton* reset = window.Item<QPushButton>(1024);
    EXPECT_NE(reset, nullptr);
    return reset == nullptr ? QPoint() : reset->mapTo(&window, reset->rect().center());
}

class SignalEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* client = std::getenv("KAVEX_CLIENT");
        ASSERT_NE(client, nullptr) << "KAVEX_CLIENT is not set";
        m_program = client;
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
        ASSERT_TRUE(m_client.MakeFolder("kavex-signal"));
    }
    void TearDown() override {
        m_client.Stop();
        m_client.RemoveFolder();
    }

    fs::path Start() const { return m_client.StartFolder(); }

    // Starts the client in the start folder, on xcb; `fileSizeLimit` >= 0 limits the size
    // of what it may write. Its stderr comes through a pipe, which no file-size limit
    // applies to.
    void StartClient(long fileSizeLimit = -1, bool coreFilesAllowed = false) {
        ASSERT_TRUE(m_client.Start(m_program, {.m_strPlatform = "xcb",
                                               .m_args = {},
                                               .m_eErrors = EClientErrors::kPipe,
                                               .m_lFileSizeLimit = fileSizeLimit,
                                               .m_workingFolder = Start(),
                                               .m_homeFolder = {},
                                               .m_environment = {},
                                               .m_bOutputToErrors = false,
                                               .m_bCoreFilesAllowed = coreFilesAllowed}));
    }

    // What the client wrote to stderr, once it has ended.
    std::string Errors() { return m_client.Errors(); }

    // Sends the signal and waits, within a generous bound, for the process to end. Returns
    // its exit status, or -1 when it did not end or ended by a signal.
    int EndWith(int signalNumber) {
        EXPECT_TRUE(m_client.Signal(signalNumber));
        const std::optional<int> status = m_client.Wait(10000);
        EXPECT_TRUE(status.has_value()) << "the client did not end after the signal";
        if (!status) return -1;
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    std::string WaitForWindow(const std::string& title) {
        std::string id;
        EXPECT_TRUE(WaitFor([&] {
            id = FindWindow(title);
            return !id.empty();
        })) << "no window '"
            << title << "'";
        return id;
    }

    std::string m_program;
    CClientProcess m_client;
};

}  // namespace

// The start-up box about damaged stores is open: the program ends at once, the window never
// opens, the stores hold what was read, and the damaged data.ini aside is its owner's only.
TEST_F(SignalEndTest, DuringTheDamagedStoreBoxAtStart) {
    std::string settings;
    ASSERT_TRUE(SettingsToBytes(CData(), settings));
    const std::string damagedSettings = settings.substr(0, 20);
    WriteFile(Start() / "data.ini", damagedSettings);
    const std::string three = ThreeLinks();
    WriteFile(Start() / "links.dat", three.substr(0, three.size() - 5));
    StartClient();
    ASSERT_FALSE(WaitForWindow("Error").empty());
    EXPECT_EQ(EndWith(SIGTERM), 0);
    EXPECT_TRUE(FindWindow(kMainWindow).empty());

    EXPECT_EQ(ReadFile(Start() / "links.dat"), ThreeLinks(2));
    CData kept;
    SettingsFromBytes(damagedSettings, kept);
    std::string keptBytes;
    ASSERT_TRUE(SettingsToBytes(kept, keptBytes));
    EXPECT_EQ(ReadFile(Start() / "data.ini"), keptBytes);
    int asides = 0;
    for (const auto& entry : fs::directory_iterator(Start())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("data.ini.damaged-", 0) != 0) continue;
        ++asides;
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
        EXPECT_EQ(ReadFile(entry.path()), damagedSettings);
    }
    EXPECT_EQ(asides, 1);
}

// The password lives in the client's memory: it writes no core file and no other process of
// the user may read it. Seen from outside in the limits of the running client; that it is not
// dumpable, which root cannot see from outside, ProcessProtectionTest checks from inside.
TEST_F(SignalEndTest, TheRunningClientWritesNoCoreFile) {
    // Started with core files allowed (as far as the hard limit lets), as a desktop may.
    StartClient(-1, true);
    ASSERT_FALSE(WaitForWindow("Kavex Client").empty());
    const std::string limits =
        ReadFile(fs::path("/proc") / std::to_string(m_client.Pid()) / "limits");
    const std::size_t line = limits.find("Max core file size");
    ASSERT_NE(line, std::string::npos) << limits;
    std::istringstream fields(limits.substr(line + std::string("Max core file size").size()));
    std::string soft;
    fields >> soft;
    EXPECT_EQ(soft, "0") << limits.substr(line, limits.find('\n', line) - line);
    EXPECT_EQ(EndWith(SIGTERM), 0);
}

struct CQuestionCase {
    const char* name;
    int signalNumber;
    long fileSizeLimit;  // -1: none
    int exitStatus;
};

class SignalEndQuestion : public SignalEndTest,
                          public ::testing::WithParamInterface<CQuestionCase> {};

void PrintTo(const CQuestionCase& c, std::ostream* os) {
    *os << c.name;
}

// "reset Liste " asks whether every link may go, and the signal comes: the list stays as it
// was before the question. When the save fails (a file-size limit), the old file stays
// whole, the reason goes to stderr, and the exit status is not 0.
TEST_P(SignalEndQuestion, TheListStaysAsItWasBeforeTheQuestion) {
    const CQuestionCase& c = GetParam();
    const std::string three = ThreeLinks();
    WriteFile(Start() / "links.dat", three);
    StartClient(c.fileSizeLimit);
    const std::string window = WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty());
    const QPoint reset = ResetButtonCentre();
    Shell("xdotool mousemove --window " + window + " " + std::to_string(reset.x()) + " " +
          std::to_string(reset.y()) + " click 1");
    ASSERT_FALSE(WaitForWindow("Info").empty()) << "the question did not open";
    EXPECT_EQ(EndWith(c.signalNumber), c.exitStatus);
    EXPECT_EQ(ReadFile(Start() / "links.dat"), three);
    const std::string errors = Errors();
    if (c.exitStatus != 0) {
        // Every store that could not be written is named, and what is lost with it.
        EXPECT_NE(errors.find("konnte nicht gespeichert werden"), std::string::npos) << errors;
        for (const char* store : {"/data.ini“", "/links.dat“"}) {
            EXPECT_NE(errors.find(store), std::string::npos) << store << " in: " << errors;
        }
        EXPECT_NE(errors.find("es geht nichts verloren"), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndQuestion,
                         ::testing::Values(CQuestionCase{"Sigterm", SIGTERM, -1, 0},
                                           CQuestionCase{"Sighup", SIGHUP, -1, 0},
                                           CQuestionCase{"SigtermSaveFails", SIGTERM, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });
