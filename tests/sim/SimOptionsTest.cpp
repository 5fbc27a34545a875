// The command line: defaults, values, and refusals that name what is wrong.
#include <gtest/gtest.h>

#include "sim/SimOptions.h"

// Parses argument lists without starting a server and checks the resulting options, or the error
// text when a list is refused. The result carries a success flag, the options and the error, so
// the flag is checked before the values are used.
TEST(SimOptions, DefaultsAndValues) {
    const CSimOptionsResult d = ParseSimOptions({});
    ASSERT_TRUE(d.bOk);
    EXPECT_EQ(d.options.m_strListen, "127.0.0.1");
    EXPECT_EQ(d.options.m_iPort, 5560);
    EXPECT_EQ(d.options.m_iProxyPort, 8080);
    EXPECT_FALSE(d.options.m_bCheckLogin);

    // Mixes the two spellings, "--port=0" and "--proxy-port off"; both have to work.
    const CSimOptionsResult r =
        ParseSimOptions({"--port=0", "--proxy-port", "off", "--user", "u", "--garbage",
                         "status,Get", "--no-answer", "all", "--second-reply", "VAR 1 2 3 4"});
    ASSERT_TRUE(r.bOk) << r.strError;
    EXPECT_EQ(r.options.m_iPort, 0);
    EXPECT_EQ(r.options.m_iProxyPort, -1);
    // Giving a user is enough to switch on the check, even with no password.
    EXPECT_TRUE(r.options.m_bCheckLogin);
    // The list was given as "status,Get": names match regardless of case but only as whole words,
    // so GET does not cover REGET.
    EXPECT_TRUE(r.options.GarbageFor("STATUS"));
    EXPECT_TRUE(r.options.GarbageFor("GET"));
    EXPECT_FALSE(r.options.GarbageFor("REGET"));
    EXPECT_TRUE(r.options.SilentFor("LOGIN"));
    // --second-reply turns on the double reply by itself, without --two-in-one.
    EXPECT_TRUE(r.options.m_bTwoInOne);
    EXPECT_FALSE(r.options.m_bOtherIds);
    EXPECT_TRUE(ParseSimOptions({"--other-ids"}).options.m_bOtherIds);
    EXPECT_FALSE(r.options.Tls());
    EXPECT_TRUE(ParseSimOptions({"--help"}).bHelp);

    const CSimOptionsResult tls = ParseSimOptions({"--tls-cert", "c.pem", "--tls-key=k.pem"});
    ASSERT_TRUE(tls.bOk) << tls.strError;
    EXPECT_TRUE(tls.options.Tls());
    EXPECT_EQ(tls.options.m_strTlsCert, "c.pem");
    EXPECT_EQ(tls.options.m_strTlsKey, "k.pem");
}

TEST(SimOptions, Refusals) {
    // Some values are wrong only together: port 65535 with a walk of 1 would need port 65536, and
    // a certificate or a key is refused without the other.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"},
        {"--port"},
        {"--port", "12x"},
        {"--proxy-port", "-1"},
        {"--listen", "localhost"},
        {"--walk", "10"},
        {"--fail-text", "a\"b"},
        {"--pieces", "0"},
        {"--password-file", "/nonexistent/pw"},
        {"--frobnicate"},
        {"--port", "65535", "--walk", "1"},
        {"--tls-cert", "cert.pem"},
        {"--tls-key", "key.pem"},
    };
    for (const auto& args : cases) {
        const CSimOptionsResult r = ParseSimOptions(args);
        EXPECT_FALSE(r.bOk) << args[0];
        // A refusal without a text would leave the user guessing which argument was wrong.
        EXPECT_FALSE(r.strError.empty()) << args[0];
    }
}

TEST(SimOptions, HelpListsEveryOption) {
    // A new option has to be added to the list below by hand, or its missing help goes unnoticed.
    const std::string help = SimHelpText();
    for (const char* option :
         {"--listen",       "--port",      "--proxy-port",    "--walk",        "--max-clients",
          "--user",         "--password",  "--password-file", "--duration",    "--size",
          "--fail-pattern", "--fail-text", "--pieces",        "--piece-delay", "--two-in-one",
          "--second-reply", "--delay",     "--close-after",   "--garbage",     "--no-answer",
          "--other-ids",    "--verbose",   "--help",      "--tls-cert",    "--tls-key"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}
