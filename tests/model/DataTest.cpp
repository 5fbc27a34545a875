// The settings record: defaults, argument orders, and its 13-field record with the
// password field always written empty.
#include "model/Data.h"

#include <gtest/gtest.h>

#include "model/Archive.h"

namespace {

// Pins the exact bytes a settings record is stored as, and the argument orders of its grouped
// setters and getters. Records are serialized into a string and compared with byte lists spelled
// out by hand, so a moved field or a changed width fails the comparison. The default record serves
// two tests: as what a fresh object writes, and as the base from which a record holding a password
// is built.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string Record(const CData& data) {
    std::string out;
    CArchiveWriter w(out);
    data.Serialize(w);
    return out;
}

// Short strings carry a one-byte length and numbers take four bytes, low byte first: 0xB8, 0x15,
// 0, 0 is 0x15B8 = 5560. The four leading zeros are empty strings; 5 + 9 + 9 + 9 + 17 bytes make
// the 49.
const std::string kDefaultRecord = Bytes({0, 0, 0, 0, 9}) + "127.0.0.1" +
                                   Bytes({0xB8, 0x15, 0, 0, 0, 0, 0, 0, 9}) + "127.0.0.1" +
                                   Bytes({0x90, 0x1F, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0});

TEST(DataTest, FreshRecordIsThe49DefaultBytes) {
    const CData data;
    EXPECT_EQ(kDefaultRecord.size(), 49u);
    EXPECT_EQ(Record(data), kDefaultRecord);
    EXPECT_FALSE(data.IsProxy());
}

TEST(DataTest, GroupedOperationsKeepTheirArgumentOrders) {
    CData data;
    // The values differ from each other so that two swapped arguments show up; the proxy flag goes
    // in as a bool and comes back as the int 1.
    data.SetServer("srv", 99999, "user", "pw", true, "proxy", -1);
    std::string server, user, password, proxyServer;
    int port = 0, proxy = 0, proxyPort = 0;
    data.GetServer(server, port, user, password, proxy);
    EXPECT_EQ(server, "srv");
    EXPECT_EQ(port, 99999);  // any whole number is kept
    EXPECT_EQ(user, "user");
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(proxy, 1);
    EXPECT_TRUE(data.GetProxy(proxyServer, proxyPort));
    EXPECT_EQ(proxyServer, "proxy");
    EXPECT_EQ(proxyPort, -1);
    EXPECT_TRUE(data.IsProxy());

    data.SetDownloadOptions("dir", 100, 9, 1);
    std::string dir;
    int tries = 0, downloads = 0, priority = 0;
    data.GetDownloadOptions(dir, tries, downloads, priority);
    EXPECT_EQ(dir, "dir");
    EXPECT_EQ(tries, 100);
    EXPECT_EQ(downloads, 9);
    EXPECT_EQ(priority, 1);
    data.SetDownloadDir("other");
    EXPECT_EQ(data.GetDownloadDir(), "other");

    data.SetPrograms("ftp.exe", "telnet.exe");
    std::string ftp, telnet;
    data.GetPrograms(ftp, telnet);
    EXPECT_EQ(ftp, "ftp.exe");
    EXPECT_EQ(telnet, "telnet.exe");
    EXPECT_EQ(data.GetFtpProgram(), "ftp.exe");
    EXPECT_EQ(data.GetTelnetProgram(), "telnet.exe");

    // The confirmed new password is the one the next login carries.
    data.SetPassword("new");
    EXPECT_EQ(data.m_strPassword, "new");
}

TEST(DataTest, RecordFieldOrderAndPasswordNeverWritten) {
    CData data;
    data.SetServer("s", 70000, "u", "secret", true, "p", 0);
    data.SetDownloadOptions("d", 1, 2, 3);
    data.SetPrograms("f", "t");
    // The password leaves only its length byte 0 between "u" and "f". Port 70000 is 0x11170,
    // written 70 11 01 00, so a 16-bit port would fail here.
    const std::string expected =
        Bytes({1, 'u', 0, 1, 'f', 1,   't', 1, 's', 0x70, 0x11, 0x01, 0, 1, 0, 0, 0, 1, 'p',
               0, 0,   0, 0, 1,   'd', 1,   0, 0,   0,    2,    0,    0, 0, 3, 0, 0, 0});
    EXPECT_EQ(Record(data), expected);

    CData back;
    CArchiveReader r(expected);
    ASSERT_TRUE(back.Serialize(r));
    EXPECT_EQ(back.m_iServerPort, 70000);
    EXPECT_EQ(back.m_iProxyPort, 0);
    EXPECT_EQ(back.m_strPassword, "");
    EXPECT_EQ(Record(back), expected);
}

TEST(DataTest, PasswordInAnOldRecordIsReadAndNotWrittenBack) {
    // substr(2) drops the two zero lengths of user name and password; 0, 6, "geheim" takes their
    // place, and the other eleven fields line up again.
    std::string old = Bytes({0, 6}) + "geheim" + kDefaultRecord.substr(2);
    old += "trailing bytes are not looked at";
    CData data;
    CArchiveReader r(old);
    EXPECT_EQ(data.ReadFields(r), 13);
    EXPECT_EQ(data.m_strPassword, "geheim");
    EXPECT_EQ(Record(data), kDefaultRecord);
}

}  // namespace
