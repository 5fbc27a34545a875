// The client killed (SIGKILL) at random moments of a submission batch against kavex-sim, again
// and again, each time started anew in the same folder: after every kill links.dat is a whole
// file of its format, no link is lost or doubled, and every link whose GET reply the server
// sent more than 2 s before the kill of the run that got it holds that reply's job ID (or a
// later one's). At the end the client finishes the batch and ends on SIGTERM: links.dat
// holds every ID, no journal.
//
// The oracle is the server's own log: kavex-sim --verbose writes one line per reply as it
// queues it (through a fifo, time-stamped here on arrival), and with --delay the reply
// leaves that many ms later. KAVEX_KILL_CLIENT names the client (KillClient.cpp);
// KAVEX_KILL_SEED repeats a run's random kill times.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/Data.h"
#include "model/Journal.h"
#include "model/Stores.h"
#include "sim/SimProcess.h"
#include "tests/support/ClientProcess.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLinks = 4000;
constexpr int kKills = 10;
constexpr int kReplyDelayMs = 5;  // about 190 replies a second: a batch outlasts the kills
constexpr auto kDurable = std::chrono::seconds(2);

std::string UrlOf(int i) {
    return "http://example.invalid/kill/file" + std::to_string(i) + ".iso";
}

// The GET replies of the sim's log: which URL got which job ID, and when.
class CReplyLog {
public:
    struct CReply {
        Clock::time_point m_at;
        int m_iId;
    };
    ~CReplyLog() { Stop(); }

    bool Open(const fs::path& fifo) {
        if (::mkfifo(fifo.c_str(), 0600) != 0) return false;
        m_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) return false;
        m_thread = std::thread([this] { Read(); });
        return true;
    }
    void Stop() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    std::map<std::string, std::vector<CReply>> Replies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }
    std::size_t Answered() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies.size();
    }
    std::size_t Total() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nTotal;
    }

private:
    void Read() {
        std::string buffer;
        char chunk[65536];
        while (!m_bStop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) continue;
            const Clock::time_point now = Clock::now();
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = buffer.find('\n')) != std::string::npos) {
                Parse(buffer.substr(0, end), now);
                buffer.erase(0, end + 1);
            }
        }
    }
    // "kavex-sim: server <peer>: GET \"<url>\" ... -> GET <id> downloading \"no error\""
    void Parse(const std::string& line, Clock::time_point at) {
        const auto get = line.find(": GET \"");
        const auto reply = line.find(" -> GET ");
        if (get == std::string::npos || reply == std::string::npos) return;
        const auto urlStart = get + 7;
        const auto urlEnd = line.find('"', urlStart);
        if (urlEnd == std::string::npos) return;
        const int id = std::atoi(line.c_str() + reply + 8);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[line.substr(urlStart, urlEnd - urlStart)].push_back({at, id});
        ++m_nTotal;
    }

    int m_fd = -1;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::vector<CReply>> m_replies;
    std::size_t m_nTotal = 0;
};

class AutosaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* client = std::getenv("KAVEX_KILL_CLIENT");
        ASSERT_NE(client, nullptr) << "KAVEX_KILL_CLIENT is not set";
        m_program = client;
        ASSERT_TRUE(m_client.MakeFolder("kavex-kill"));
    }
    void TearDown() override {
        m_client.Stop();
        m_log.Stop();
        m_sim.Stop();
        m_client.RemoveFolder();
    }
    const fs::path& Folder() const { return m_client.Folder(); }
    fs::path Start() const { return m_client.StartFolder(); }

    // Starts the client offscreen on the start folder, its stderr discarded.
    void StartClient() {
        ASSERT_TRUE(m_client.Start(m_program, {.m_strPlatform = "offscreen",
                                               .m_args = {Start().string()},
                                               .m_eErrors = EClientErrors::kDiscard,
                                               .m_lFileSizeLimit = -1,
                                               .m_workingFolder = {},
                                               .m_homeFolder = {},
                                               .m_environment = {},
                                               .m_bOutputToErrors = false}));
    }
    int EndClient(int signal) { return m_client.End(signal); }

    // The list a start-up would read now, without touching the files; links.dat must be
    // whole. The journal may have a torn end (the kill may have come during an append).
    CLinkArray OnDisk() {
        CLinkArray list;
        const std::string file = ReadFile(Start() / kLinksFileName);
        const CParseResult parsed = LinksFromBytes(file, list, ELinkIds::kRowIndex);
        EXPECT_TRUE(parsed.Complete()) << "links.dat is not whole";
        const std::string journal = ReadFile(Start() / kJournalFileName);
        if (!journal.empty()) {
            const CJournal::CReplay r = CJournal::Replay(journal, CStoreIdentity::Of(file), list);
            EXPECT_EQ(r.m_eOutcome, CJournal::CReplay::kApplied);
            EXPECT_NE(r.m_eEnd, CJournal::CReplay::kDamaged);
        }
        return list;
    }

    std::string m_program;
    CClientProcess m_client;
    CSimProcess m_sim;
    CReplyLog m_log;
};

}  // namespace

TEST_F(AutosaveKillTest, KilledDuringASubmissionBatchKeepsEveryIdOlderThanTwoSeconds) {
    ASSERT_TRUE(m_log.Open(Folder() / "sim.log"));
    std::string error;
    ASSERT_TRUE(m_sim.Start(
        {"--verbose", "--delay", std::to_string(kReplyDelayMs), "--duration", "3600000"}, error,
        (Folder() / "sim.log").string()))
        << error;
    CData data;
    data.SetServer("127.0.0.1", m_sim.ServerPort(), "anna", "", false, "127.0.0.1", 8080);
    ASSERT_TRUE(SaveSettings((Start() / kSettingsFileName).string(), data).m_bOk);
    CLinkArray links;
    for (int i = 0; i < kLinks; ++i) {
        links.push_back(std::make_unique<CLink>(UrlOf(i), 0, 0, "local"));
        links.back()->SetOptions("/downloads", 6, 3, 5);
        links.back()->m_iListID = i;
    }
    ASSERT_TRUE(SaveLinks((Start() / kLinksFileName).string(), links).m_bOk);

    unsigned seed = std::random_device{}();
    if (const char* s = std::getenv("KAVEX_KILL_SEED")) seed = static_cast<unsigned>(std::atol(s));
    std::printf("kill test: seed %u (KAVEX_KILL_SEED repeats it)\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> after(300, 3000);

    std::size_t kept = 0, checked = 0;
    std::vector<Clock::time_point> kills;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(testing::Message() << "kill " << k);
        const std::size_t before = m_log.Total();
        StartClient();
        // The batch is under way once the first reply of this run is in the log.
        const auto started = Clock::now();
        while (m_log.Total() == before && Clock::now() - started < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(m_log.Total(), before) << "the batch did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(after(random)));
        const Clock::time_point killed = Clock::now();
        const int status = EndClient(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Let the last lines the sim wrote arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        const CLinkArray list = OnDisk();
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kLinks)) << "a link was lost or doubled";
        const auto replies = m_log.Replies();
        kills.push_back(killed);
        // A reply had to reach the disk when it left more than 2 s before the kill of the run
        // that got it: a run killed sooner could not keep it, and no later run has it.
        auto mustHaveKept = [&](Clock::time_point sent) {
            for (const Clock::time_point kill : kills) {
                if (sent <= kill) {
                    return sent < kill - kDurable - std::chrono::milliseconds(kReplyDelayMs);
                }
            }
            return false;
        };
        for (int i = 0; i < kLinks; ++i) {
            const CLink& link = *list[static_cast<std::size_t>(i)];
            ASSERT_EQ(link.URL(), UrlOf(i)) << "the list's order changed";
            const auto it = replies.find(std::string(link.URL()));
            if (it == replies.end()) {
                EXPECT_EQ(link.m_iID, 0) << link.URL();
                continue;
            }
            // The ID of the last reply that had to be kept, or of a later one.
            std::size_t last = it->second.size();
            for (std::size_t r = 0; r < it->second.size(); ++r) {
                if (mustHaveKept(it->second[r].m_at)) last = r;
            }
            bool ok = last == it->second.size();  // all recent: any of them, or none yet
            for (std::size_t r = last == it->second.size() ? 0 : last; r < it->second.size(); ++r) {
                ok = ok || link.m_iID == it->second[r].m_iId;
            }
            if (last != it->second.size()) ++checked;
            if (link.m_iID != 0) ++kept;
            EXPECT_TRUE(ok) << link.URL() << " holds job " << link.m_iID;
        }
    }
    std::printf("kill test: %d kills, %zu checks of replies older than 2 s, %zu IDs kept\n", kKills,
                checked, kept);

    // The last run finishes the batch and ends on SIGTERM, saving everything.
    StartClient();
    const auto started = Clock::now();
    while (m_log.Answered() < static_cast<std::size_t>(kLinks) &&
           Clock::now() - started < std::chrono::seconds(120)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(m_log.Answered(), static_cast<std::size_t>(kLinks));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int status = EndClient(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(Start() / kJournalFileName));
    const CLinkArray list = OnDisk();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kLinks));
    const auto replies = m_log.Replies();
    std::size_t resubmitted = 0;
    for (const auto& link : list) {
        const auto& got = replies.at(std::string(link->URL()));
        EXPECT_EQ(link->m_iID, got.back().m_iId) << link->URL();
        EXPECT_EQ(link->Status(), "downloading");
        resubmitted += got.size() - 1;
    }
    std::printf("kill test: %zu links submitted again after a kill (their reply was recent)\n",
                resubmitted);
}
