// The real client as a user starts it, several times, in one shared HOME and runtime folder
// and without a session bus: one client per start folder (a later start hands its links
// over and ends with 0; the running one's list keeps each link once), a lock left by a
// killed client taken over, two folders side by side, the command line (links, refusals,
// --folder, --help, --version), and the user's data folder for a start by the desktop's
// menu entry. KAVEX_CLIENT names the client, KAVEX_DESKTOP_ENTRY the menu entry (both set by
// the build).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/Link.h"
#include "model/Stores.h"
#include "tests/support/ClientProcess.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLockFile[] = ".kavex-client.lock";
// Far above what a start needs; only keeps a broken case from hanging.
constexpr int kBoundMs = 20000;

bool WaitFor(const std::function<bool()>& done, int boundMs = kBoundMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether some process holds the lock file in `folder` (a look that takes it for an
// instant when no one does).
bool Locked(const fs::path& folder) {
    const int fd = ::open((folder / kLockFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::string LinksFile(const std::vector<std::string>& urls) {
    CLinkArray links;
    for (const std::string& url : urls) {
        links.push_back(std::make_unique<CLink>(url, 0, 0, "local"));
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    std::string bytes;
    EXPECT_TRUE(LinksToBytes(links, bytes));
    return bytes;
}

// The URLs links.dat in `folder` holds, in order, and the state of each.
std::vector<std::string> UrlsIn(const fs::path& folder,
                                std::vector<std::string>* states = nullptr) {
    CLinkArray links;
    const CLoadResult r = LoadLinks((folder / "links.dat").string(), links, ELinkIds::kRowIndex);
    EXPECT_EQ(r.m_eState, CLoadResult::kOk) << folder;
    std::vector<std::string> urls;
    for (const auto& link : links) {
        urls.emplace_back(link->URL());
        if (states != nullptr) states->emplace_back(link->Status());
    }
    return urls;
}

struct CEnded {
    int m_iStatus = -1;  // the exit status; -1 when it ended by a signal or did not end
    std::string m_strOutput;
};

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = KAVEX_CLIENT;
        ASSERT_TRUE(m_home.MakeFolder("kavex-instance"));
    }

    fs::path Home() const { return m_home.Folder(); }
    fs::path Folder(const char* name) const {
        const fs::path f = Home() / name;
        fs::create_directories(f);
        return f;
    }

    CClientStart How(std::vector<std::string> args, fs::path working) const {
        CClientStart how;
        how.m_strPlatform = "offscreen";
        how.m_args = std::move(args);
        how.m_eErrors = EClientErrors::kPipe;
        how.m_workingFolder = working.empty() ? m_home.StartFolder() : working;
        how.m_homeFolder = Home();
        // No session bus, as on a desktop without one: nothing here needs it.
        how.m_environment = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kavex-no-bus",
                             "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME"};
        how.m_bOutputToErrors = true;
        return how;
    }

    // A client that stays: it runs until the test ends it.
    CClientProcess& Start(std::vector<std::string> args, fs::path working = {}) {
        m_running.push_back(std::make_unique<CClientProcess>());
        EXPECT_TRUE(m_running.back()->Start(m_program, How(std::move(args), std::move(working))));
        return *m_running.back();
    }
    CClientProcess& StartWith(const CClientStart& how) {
        m_running.push_back(std::make_unique<CClientProcess>());
        EXPECT_TRUE(m_running.back()->Start(m_program, how));
        return *m_running.back();
    }

    // A start that is to end by itself (a hand-over, a refusal, --help): its exit status and
    // what it printed.
    CEnded Run(const CClientStart& how) {
        CClientProcess p;
        CEnded ended;
        if (!p.Start(m_program, how)) return ended;
        const std::optional<int> status = p.Wait(kBoundMs);
        EXPECT_TRUE(status.has_value()) << "the start did not end";
        if (status && WIFEXITED(*status)) ended.m_iStatus = WEXITSTATUS(*status);
        ended.m_strOutput = p.Errors();
        return ended;
    }
    CEnded Run(std::vector<std::string> args, fs::path working = {}) {
        return Run(How(std::move(args), std::move(working)));
    }

    // A later start in `folder` without links: it ends with 0 once the running client has
    // read its stores and taken the (empty) hand-over.
    void ExpectRunning(const fs::path& folder) {
        ASSERT_TRUE(WaitFor([&] { return Locked(folder); })) << "no client holds " << folder;
        const CEnded probe = Run({"--folder", folder.string()});
        ASSERT_EQ(probe.m_iStatus, 0) << probe.m_strOutput;
    }

    // Ends a client as the system does (it saves); its exit status.
    static int End(CClientProcess& client) {
        EXPECT_TRUE(client.Signal(SIGTERM));
        const std::optional<int> status = client.Wait(kBoundMs);
        EXPECT_TRUE(status.has_value()) << "the client did not end";
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    std::string m_program;
    CClientProcess m_home;  // the shared HOME, runtime/ and start/
    std::vector<std::unique_ptr<CClientProcess>> m_running;
};

}  // namespace

TEST_F(InstanceTest, ASecondStartInTheFolderHandsItsLinksOverAndEndsWithZero) {
    const fs::path nas = Folder("nas");
    WriteFile((nas / "links.dat").string(),
              LinksFile({"http://example.invalid/old-1.zip", "http://example.invalid/old-2.zip"}));
    CClientProcess& first = Start({"--folder", nas.string()});
    ExpectRunning(nas);

    const CEnded second = Run({"--folder", nas.string(), "http://example.invalid/new.iso"});
    EXPECT_EQ(second.m_iStatus, 0) << second.m_strOutput;
    // The same folder by the working folder, and a link that the import rule takes in capitals.
    const CEnded third = Run({"FTP://example.invalid/second.tar"}, nas);
    EXPECT_EQ(third.m_iStatus, 0) << third.m_strOutput;
    EXPECT_FALSE(first.Wait(0).has_value()) << "the first client ended";
    EXPECT_TRUE(Locked(nas));

    EXPECT_EQ(End(first), 0);
    std::vector<std::string> states;
    EXPECT_EQ(UrlsIn(nas, &states),
              (std::vector<std::string>{
                  "http://example.invalid/old-1.zip", "http://example.invalid/old-2.zip",
                  "http://example.invalid/new.iso", "FTP://example.invalid/second.tar"}));
    EXPECT_EQ(states, std::vector<std::string>(4, "local"));
    EXPECT_FALSE(fs::exists(nas / "links.dat.journal"));
}

TEST_F(InstanceTest, TheLockOfAKilledClientIsTakenOverAndItsSocketReplaced) {
    const fs::path nas = Folder("nas");
    CClientProcess& killed = Start({"--folder", nas.string()});
    ExpectRunning(nas);
    killed.Stop();  // SIGKILL: no save, no cleaning up
    ASSERT_TRUE(fs::exists(nas / kLockFile));
    ASSERT_FALSE(Locked(nas));
    std::size_t sockets = 0;
    for (const auto& e : fs::directory_iterator(Home() / "runtime" / "kavex-client")) {
        sockets += e.is_socket() ? 1 : 0;
    }
    ASSERT_EQ(sockets, 1u) << "the killed client's socket is left behind";

    // The next start is the first again: it keeps running with its link.
    CClientProcess& next = Start({"--folder", nas.string(), "http://example.invalid/after.iso"});
    ExpectRunning(nas);
    EXPECT_FALSE(next.Wait(0).has_value()) << "the start after the kill ended";
    const CEnded later = Run({"--folder", nas.string(), "http://example.invalid/later.iso"});
    EXPECT_EQ(later.m_iStatus, 0) << later.m_strOutput;

    EXPECT_EQ(End(next), 0);
    EXPECT_EQ(UrlsIn(nas), (std::vector<std::string>{"http://example.invalid/after.iso",
                                                     "http://example.invalid/later.iso"}));
}

TEST_F(InstanceTest, ClientsOfTwoFoldersRunSideBySideAndEachGetsItsOwnLinks) {
    const fs::path home = Folder("home-server");
    const fs::path nas = Folder("nas");
    // One started in its folder from a terminal, one with --folder.
    CClientProcess& inHome = Start({}, home);
    CClientProcess& inNas = Start({"--folder", nas.string()});
    ExpectRunning(home);
    ExpectRunning(nas);

    EXPECT_EQ(Run({"--folder", nas.string(), "http://example.invalid/for-nas.iso"}).m_iStatus, 0);
    EXPECT_EQ(Run({"http://example.invalid/for-home.iso"}, home).m_iStatus, 0);
    // Another name of the same folder reaches the same client.
    fs::create_directory_symlink(nas, Home() / "nas-link");
    EXPECT_EQ(Run({"--folder", (Home() / "nas-link").string(), "ftp://example.invalid/via-link"})
                  .m_iStatus,
              0);
    EXPECT_FALSE(inHome.Wait(0).has_value());
    EXPECT_FALSE(inNas.Wait(0).has_value());

    EXPECT_EQ(End(inHome), 0);
    EXPECT_EQ(End(inNas), 0);
    EXPECT_EQ(UrlsIn(home), std::vector<std::string>{"http://example.invalid/for-home.iso"});
    EXPECT_EQ(UrlsIn(nas), (std::vector<std::string>{"http://example.invalid/for-nas.iso",
                                                     "ftp://example.invalid/via-link"}));
}

TEST_F(InstanceTest, LinksOfTheFirstStartComeInAsGivenAndFolderIsCreatedWhenMissing) {
    CClientProcess& client = Start({"--folder", "servers/nas", "HTTP://Example.invalid/A b.zip",
                                    "ftp://example.invalid/pub/"});
    const fs::path nas = m_home.StartFolder() / "servers" / "nas";
    ExpectRunning(nas);
    EXPECT_EQ(End(client), 0);
    EXPECT_NE(client.Errors().find("wurde angelegt"), std::string::npos);
    std::vector<std::string> states;
    EXPECT_EQ(UrlsIn(nas, &states), (std::vector<std::string>{"HTTP://Example.invalid/A b.zip",
                                                              "ftp://example.invalid/pub/"}));
    EXPECT_EQ(states, std::vector<std::string>(2, "local"));
    EXPECT_TRUE(fs::exists(nas / "data.ini"));
    EXPECT_FALSE(fs::exists(m_home.StartFolder() / "links.dat"));
}

struct CLineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said;  // a part of what it prints
};

class InstanceCommandLine : public InstanceTest, public ::testing::WithParamInterface<CLineCase> {};

void PrintTo(const CLineCase& c, std::ostream* os) {
    *os << c.name;
}

// Nothing starts: no window, no lock, no stores, no socket. The help and the version need no
// display (the platform asked for is xcb, and there is no display to reach).
TEST_P(InstanceCommandLine, EndsAtOnceWithItsStatusAndLeavesNothingBehind) {
    const CLineCase& c = GetParam();
    CClientStart how = How(c.args, {});
    how.m_strPlatform = "xcb";
    if (c.status == 2) how.m_strPlatform = "offscreen";  // the refusal comes from the full check
    const CEnded ended = Run(how);
    EXPECT_EQ(ended.m_iStatus, c.status);
    EXPECT_NE(ended.m_strOutput.find(c.said), std::string::npos) << ended.m_strOutput;
    EXPECT_TRUE(fs::is_empty(m_home.StartFolder()));
    EXPECT_FALSE(fs::exists(Home() / "runtime" / "kavex-client"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InstanceCommandLine,
    ::testing::Values(
        CLineCase{"Help", {"--help"}, 0, "Aufruf: kavex-client [--folder ORDNER] [URL ...]"},
        CLineCase{"HelpBesideALink", {"http://example.invalid/a", "-h"}, 0, "--menu"},
        CLineCase{"Version", {"--version"}, 0, "kavex-client 2.0\n"},
        CLineCase{
            "NotALink", {"http://example.invalid/a", "notes.txt"}, 2, "„notes.txt“ ist kein Link"},
        CLineCase{"Https", {"https://example.invalid/a"}, 2, "ist kein Link"},
        CLineCase{"LeadingBlank", {" http://example.invalid/a"}, 2, "ist kein Link"},
        CLineCase{"FolderWithoutName", {"--folder"}, 2, "Nach --folder fehlt der Ordner."},
        CLineCase{"UnknownOption", {"--tray"}, 2, "Unbekannte Option „--tray“"}),
    [](const ::testing::TestParamInfo<CLineCase>& info) { return info.param.name; });

// The menu entry's command line as the desktop runs it (its %U the link chosen to open with
// the client), from the home folder: the stores live in the user's data folder.
struct CMenuCase {
    const char* name;
    const char* xdgDataHome;  // nullptr: unset; relative: not to be used
    const char* expected;     // below HOME
};

class InstanceMenuStart : public InstanceTest, public ::testing::WithParamInterface<CMenuCase> {};

void PrintTo(const CMenuCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(InstanceMenuStart, KeepsTheStoresInTheUserDataFolder) {
    const CMenuCase& c = GetParam();
    std::string exec;
    std::ifstream in(KAVEX_DESKTOP_ENTRY);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    }
    std::istringstream words(exec);
    std::vector<std::string> args;
    std::string program;
    words >> program;
    ASSERT_EQ(program, "kavex-client");
    for (std::string w; words >> w;)
        args.push_back(w == "%U" ? "http://example.invalid/menu.iso" : w);
    ASSERT_NE(std::find(args.begin(), args.end(), "http://example.invalid/menu.iso"), args.end())
        << "the entry passes no %U: " << exec;

    CClientStart how = How(args, Home());
    if (c.xdgDataHome != nullptr) {
        how.m_environment.push_back(
            std::string("XDG_DATA_HOME=") +
            (c.xdgDataHome[0] == '/' ? (Home() / (c.xdgDataHome + 1)).string() : c.xdgDataHome));
    }
    CClientProcess& client = StartWith(how);
    const fs::path expected = Home() / c.expected;
    ExpectRunning(expected);
    EXPECT_EQ(End(client), 0);
    EXPECT_EQ(UrlsIn(expected), std::vector<std::string>{"http://example.invalid/menu.iso"});
    struct stat st {};
    ASSERT_EQ(::stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(Home() / "links.dat"));
    EXPECT_FALSE(fs::exists(Home() / "data.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, InstanceMenuStart,
    ::testing::Values(CMenuCase{"Unset", nullptr, ".local/share/kavex-client"},
                      CMenuCase{"Absolute", "/xdg-data", "xdg-data/kavex-client"},
                      CMenuCase{"RelativeIsIgnored", "xdg-data", ".local/share/kavex-client"}),
    [](const ::testing::TestParamInfo<CMenuCase>& info) { return info.param.name; });

// "Ordner öffnen ..." starts the client as the desktop does, with the folder named: the
// folder named wins over the user's data folder.
TEST_F(InstanceTest, ADesktopStartWithAFolderUsesThatFolder) {
    const fs::path nas = Folder("nas");
    CClientProcess& client =
        Start({"--menu", "--folder", nas.string(), "http://example.invalid/x.iso"});
    ExpectRunning(nas);
    EXPECT_EQ(End(client), 0);
    EXPECT_EQ(UrlsIn(nas), std::vector<std::string>{"http://example.invalid/x.iso"});
    EXPECT_FALSE(fs::exists(Home() / ".local" / "share" / "kavex-client"));
}
