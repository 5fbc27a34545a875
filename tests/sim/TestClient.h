// A small blocking peer for the sim's live tests: connect to 127.0.0.1, send bytes, read
// NUL-ended replies or everything up to the close, each wait bounded.
#pragma once

#include <optional>
#include <string>

class CTestClient {
public:
    CTestClient() = default;
    ~CTestClient();
    CTestClient(const CTestClient&) = delete;
    CTestClient& operator=(const CTestClient&) = delete;

    bool Connect(int port);
    bool Send(const std::string& bytes);
    bool SendMessage(const std::string& text) { return Send(text + std::string(1, '\0')); }
    // The next reply without its NUL; nothing when none is complete within timeoutMs or the
    // connection ends first.
    std::optional<std::string> ReadReply(int timeoutMs = 5000);
    // One reply after sending text.
    std::optional<std::string> Ask(const std::string& text, int timeoutMs = 5000);
    // Everything until the peer closes (bounded by timeoutMs); closed says whether it did.
    std::string ReadToClose(bool& closed, int timeoutMs = 5000);
    // Number of reads it took to get the last reply.
    int LastReads() const { return m_iReads; }
    // Closes with a reset instead of an orderly end, as a crashing client does.
    void Abort();
    // Ends our side only; replies can still be read.
    void ShutdownWrite();
    void Close();

private:
    bool Fill(int timeoutMs);  // one read into m_strBuffer; false on timeout or close

    int m_fd = -1;
    std::string m_strBuffer;
    int m_iReads = 0;
};
