// The real client under Xvfb (xcb) ended by a signal while a box is open: the start-up box
// about a damaged store, the "reset Liste " question. The process ends soon, with the stores
// as they were before the box; a signal whose save fails ends with a nonzero status.
// Runs on a virtual display of its own (tests/support/with_xvfb.sh, see CMakeLists.txt); KAVEX_CLIENT names the client binary.
#include <QPushButton>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? out.str() : std::string("<missing>");
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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
        m_client = client;
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
        char templ[] = "/tmp/kavex-signal-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_dir = templ;
        fs::create_directory(m_dir / "runtime");
        fs::permissions(m_dir / "runtime", fs::perms::owner_all);
        fs::create_directory(m_dir / "start");
    }
    void TearDown() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stderr >= 0) ::close(m_stderr);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path Start() const { return m_dir / "start"; }

    // Starts the client in the start folder, on xcb; `fileSizeLimit` >= 0 limits the size
    // of what it may write.
    void StartClient(long fileSizeLimit = -1) {
        // Its stderr comes through a pipe, which no file-size limit applies to.
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            if (::chdir(Start().c_str()) != 0) ::_exit(126);
            ::dup2(pipeFds[1], 2);
            if (fileSizeLimit >= 0) {
                rlimit limit{};
                limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
                limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("HOME", m_dir.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (m_dir / "runtime").c_str(), 1);
            ::execl(m_client.c_str(), m_client.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        m_stderr = pipeFds[0];
    }

    // What the client wrote to stderr, once it has ended.
    std::string Errors() {
        std::string text;
        char buf[4096];
        ssize_t n = 0;
        while (m_stderr >= 0 && (n = ::read(m_stderr, buf, sizeof buf)) > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }

    // Sends the signal and waits, within a generous bound, for the process to end. Returns
    // its exit status, or -1 when it did not end or ended by a signal.
    int EndWith(int signalNumber) {
        EXPECT_EQ(::kill(m_pid, signalNumber), 0);
        int status = 0;
        const bool ended =
            WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, 10000);
        EXPECT_TRUE(ended) << "the client did not end after the signal";
        if (!ended) return -1;
        m_pid = -1;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

    std::string m_client;
    fs::path m_dir;
    pid_t m_pid = -1;
    int m_stderr = -1;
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
    EXPECT_TRUE(FindWindow("Kavex Client$").empty());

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
    const std::string window = WaitForWindow("Kavex Client$");
    ASSERT_FALSE(window.empty());
    const QPoint reset = ResetButtonCentre();
    Shell("xdotool mousemove --window " + window + " " + std::to_string(reset.x()) + " " +
          std::to_string(reset.y()) + " click 1");
    ASSERT_FALSE(WaitForWindow("Info").empty()) << "the question did not open";
    EXPECT_EQ(EndWith(c.signalNumber), c.exitStatus);
    EXPECT_EQ(ReadFile(Start() / "links.dat"), three);
    const std::string errors = Errors();
    if (c.exitStatus != 0) {
        EXPECT_NE(errors.find("konnte nicht gespeichert werden"), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndQuestion,
                         ::testing::Values(CQuestionCase{"Sigterm", SIGTERM, -1, 0},
                                           CQuestionCase{"Sighup", SIGHUP, -1, 0},
                                           CQuestionCase{"SigtermSaveFails", SIGTERM, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });
