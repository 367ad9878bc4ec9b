// The update engine against a loopback server of the test's own.
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include "MainDlgFixture.h"
#include "TestSupport.h"
#include "resource.h"
#include "update/U_Rivu_Rida.h"

using namespace pellaro;
using test::LoopbackServer;
using test::MainDlgTest;

namespace {

constexpr char kQueryPath[] = "/rivu/check.php?uid=0";

struct CheckResult {
    bool done = false;
    bool newer = false;
    bool replied = false;
    std::vector<std::string> log;
};

// Runs one check of our own exe (version 1.0.0.1) against the server,
// pumping messages until it is done.
CheckResult Check(LoopbackServer& server, DWORD timeoutMs = 10000) {
    test::CapturingLog log;
    TRivuRida engine(log.get(), "Pellaro");
    engine.BaseAddress = server.Address(kQueryPath);
    engine.Settings.timeoutMs = timeoutMs;
    CheckResult result;
    engine.CheckForUpdate(test::PellaroExe(), [&](TRivuRida& done) {
        result.done = true;
        result.newer = done.NewVersionAvailable;
        result.replied = done.ServerReplied;
    });
    const ULONGLONG end = GetTickCount64() + 30000;
    MSG message;
    while (!result.done && GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
    EXPECT_FALSE(engine.Busy);
    for (auto line = log.get()->Lines().rbegin(); line != log.get()->Lines().rend(); ++line) {
        result.log.push_back(line->substr(line->find('\t', line->find('\t') + 1) + 1));
    }
    return result;
}

std::string Body(const std::string& body) { return LoopbackServer::Reply("200 OK", body); }

}  // namespace

TEST(UpdateEngine, RepliesDecideNewerOrUpToDate) {
    const struct {
        const char* what;
        std::string reply;
        bool newer;
        bool replied;
    } cases[] = {
        {"newer", Body("1.0.0.2"), true, true},
        {"numeric, not textual", Body("1.10.0.0"), true, true},
        {"equal", Body("1.0.0.1"), false, true},
        {"older", Body("0.9"), false, true},
        {"a line break loses the build", Body("1.0.0.2\r\n"), false, true},
        {"an HTML page", Body("<html><body>Oops</body></html>"), false, false},
        {"an empty body", Body(""), false, false},
        {"minus one wraps into huge words, but is no version", Body("-1"), false, false},
        {"a word", Body("x"), false, false},
        {"the status is not looked at", LoopbackServer::Reply("500 Internal Server Error", "2.0"),
         true, true},
        {"a huge body is no version", Body("2.0.0.0" + std::string(1 << 20, ' ')), false, false},
    };
    for (const auto& c : cases) {
        LoopbackServer server([&](const std::string&, int) { return c.reply; });
        const CheckResult result = Check(server);
        EXPECT_TRUE(result.done) << c.what;
        EXPECT_EQ(result.newer, c.newer) << c.what;
        EXPECT_EQ(result.replied, c.replied) << c.what;
    }
}

// A server without TLS (here: a plain one behind an "https" address) makes
// no secure channel: the same query goes again over plain HTTP.
TEST(UpdateEngine, NoSecureChannelFallsBackToPlainHttp) {
    LoopbackServer server([](const std::string&, int) { return Body("1.0.0.2"); });
    test::CapturingLog log(true);
    TRivuRida engine(log.get(), "Pellaro");
    engine.BaseAddress = "https" + server.Address(kQueryPath).substr(4);
    bool done = false;
    engine.CheckForUpdate(test::PellaroExe(), [&](TRivuRida&) { done = true; });
    test::PumpUntil([&] { return done; }, 20000);
    ASSERT_TRUE(done);
    EXPECT_EQ(server.TlsAttempts(), 1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].starts_with("GET /rivu/check.php?uid=0&")) << "over HTTP";
    EXPECT_TRUE(engine.ServerReplied);
    EXPECT_TRUE(engine.NewVersionAvailable);
    bool fellBack = false;
    for (const std::string& line : log.get()->Lines()) {
        fellBack = fellBack || line.ends_with("\tRivuRida : No SSL / Back to HTTP");
    }
    EXPECT_TRUE(fellBack);
    EXPECT_FALSE(IsSecureChannelFailure(ERROR_WINHTTP_SECURE_FAILURE))
        << "a certificate that fails its checks is no reason to go unencrypted";
}

TEST(UpdateEngine, SendsTheQueryAndHeadersAndLogsTheOutcome) {
    LoopbackServer server([](const std::string&, int) { return Body("1.0.0.1"); });
    const CheckResult result = Check(server);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_TRUE(request.starts_with(
        "GET /rivu/check.php?uid=0&ProductName=Pellaro&Company=Dunmere&VH=65536&VL=1 HTTP/1.1\r\n"))
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/5.0\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,"
                           "image/webp,*/*;q=0.8\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nAccept-Language: fr,fr-fr;q=0.8,en-us;q=0.5,en;q=0.3\r\n"),
              std::string::npos);
    ASSERT_EQ(result.log.size(), 2u);
    EXPECT_EQ(result.log[0], "Pellaro Update self check : Initialization");
    EXPECT_TRUE(result.log[1].starts_with("Pellaro Update self check : Server replied 1.0.0.1 in "))
        << result.log[1];
    EXPECT_TRUE(result.log[1].ends_with("ms"));
}

TEST(UpdateEngine, FiveRedirectsAreFollowedASixthIsNot) {
    for (const int redirects : {5, 6}) {
        LoopbackServer* self = nullptr;
        LoopbackServer server([&](const std::string&, int number) {
            if (number < redirects) {
                return LoopbackServer::Reply(
                    "302 Found", "",
                    "Location: " + self->Address("/hop" + std::to_string(number)) + "\r\n");
            }
            return Body("9.0.0.0");
        });
        self = &server;
        const CheckResult result = Check(server);
        EXPECT_EQ(result.newer, redirects == 5) << redirects;
        // The first request and five followed redirects, either way.
        EXPECT_EQ(server.Requests().size(), 6u) << redirects;
        if (redirects == 6) {
            EXPECT_TRUE(result.log.back().starts_with("Pellaro Update self check : Server error ("))
                << result.log.back();
        }
    }
}

TEST(UpdateEngine, AServerThatNeverAnswersEndsByTheTimeOut) {
    LoopbackServer server([](const std::string&, int) { return std::string(); });
    const ULONGLONG start = GetTickCount64();
    const CheckResult result = Check(server, 1000);
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.replied);
    EXPECT_LT(GetTickCount64() - start, 15000u);
    EXPECT_TRUE(result.log.back().starts_with("Pellaro Update self check : Server error ("))
        << result.log.back();
}

// Each step of the request has its time-out, and a server that drips its
// reply passes them all; the whole check has one deadline.
TEST(UpdateEngine, AServerThatDripsItsReplyEndsByTheDeadline) {
    LoopbackServer server([](const std::string&, int) { return Body("9.0.0.0"); });
    server.Drip(200);  // the reply's 100 bytes take 20 s
    const ULONGLONG start = GetTickCount64();
    const CheckResult result = Check(server, 1000);
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.replied);
    EXPECT_FALSE(result.newer);
    EXPECT_LT(GetTickCount64() - start, 10000u) << "long before the reply is through";
    EXPECT_EQ(result.log.back(), "Pellaro Update self check : Server error (12002)");
}

// The completion may destroy the engine that runs it (the program closing
// in its handler): nothing of the engine is touched afterwards.
TEST(UpdateEngine, DestroyedDuringItsOwnCompletion) {
    for (const bool started : {true, false}) {
        LoopbackServer server([](const std::string&, int) { return Body("9.0.0.0"); });
        test::CapturingLog log;
        auto engine = std::make_unique<TRivuRida>(log.get(), "Pellaro");
        engine->BaseAddress = started ? server.Address(kQueryPath) : "not an address";
        bool newer = false;
        engine->CheckForUpdate(test::PellaroExe(), [&](TRivuRida& done) {
            newer = done.NewVersionAvailable;
            engine.reset();
        });
        MSG message;
        for (int i = 0; i < 2000 && engine; ++i, Sleep(5)) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        EXPECT_EQ(engine, nullptr) << started;
        EXPECT_EQ(newer, started);
    }
}

TEST(UpdateEngine, ARefusedConnectionIsAFailedCheck) {
    int port = 0;
    {
        LoopbackServer gone([](const std::string&, int) { return Body("1"); });
        port = std::stoi(gone.Address("").substr(17));
    }
    test::CapturingLog log;
    TRivuRida engine(log.get(), "Pellaro");
    engine.BaseAddress = "http://127.0.0.1:" + std::to_string(port) + kQueryPath;
    bool done = false;
    engine.CheckForUpdate(test::PellaroExe(), [&](TRivuRida&) { done = true; });
    MSG message;
    for (int i = 0; i < 2000 && !done; ++i, Sleep(5)) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(engine.ServerReplied);
    EXPECT_FALSE(engine.NewVersionAvailable);
}

TEST_F(MainDlgTest, TheMenuChecksOnceAtATimeAndSaysWhenUpToDate) {
    LoopbackServer server([](const std::string&, int) {
        Sleep(300);  // long enough for a second click to come while busy
        return Body("1.0.0.1");
    });
    updateCheckAddress_ = server.Address(kQueryPath);
    Open({});
    dlg_->AppEvtActivate();
    test::DialogAnswerer upToDate(L"Pellaro", IDOK);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CHECKUPDATE, 0);
    EXPECT_TRUE(GetMenuState(GetMenu(dlg_->Handle()), IDM_CHECKUPDATE, MF_BYCOMMAND) & MF_GRAYED);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CHECKUPDATE, 0);
    MSG message;
    for (int i = 0; i < 2000 && dlg_->UpdateEngine()->Busy; ++i, Sleep(5)) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    upToDate.Stop();
    EXPECT_EQ(server.Requests().size(), 1u) << "the second click came while busy";
    EXPECT_EQ(upToDate.Answered(), 1) << "\"Pellaro is already up to date.\" from the menu";
    EXPECT_FALSE(GetMenuState(GetMenu(dlg_->Handle()), IDM_CHECKUPDATE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(UpdateEngine, ARequestThatCannotStartEndsTheCheckAsAFailedOne) {
    test::CapturingLog log;
    TRivuRida engine(log.get(), "Pellaro");
    engine.BaseAddress = "not an address";
    bool done = false;
    engine.CheckForUpdate(test::PellaroExe(), [&](TRivuRida&) { done = true; });
    EXPECT_TRUE(done) << "at once";
    EXPECT_FALSE(engine.Busy);
    EXPECT_FALSE(engine.ServerReplied);
    EXPECT_EQ(log.get()->Lines().size(), 1u) << "only the Initialization line";
}

TEST_F(MainDlgTest, ANewerVersionIsOfferedForDownload) {
    LoopbackServer server([](const std::string&, int) { return Body("9.0.0.0"); });
    updateCheckAddress_ = server.Address(kQueryPath);
    Open({});
    dlg_->AppEvtActivate();
    test::DialogAnswerer question(L"Question", IDNO);
    SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CHECKUPDATE, 0);
    // The question waits in a window of its own: this thread goes on
    // serving it (the answerer reads its texts) until it is answered.
    test::PumpUntil([&] { return question.Answered() > 0 && !test::FindOwnWindow(L"Question"); },
                    10000);
    question.Stop();
    EXPECT_EQ(question.Answered(), 1);
    EXPECT_TRUE(dlg_->Log()->Lines().front().ends_with("\tNew version of Pellaro is detected"));
}
