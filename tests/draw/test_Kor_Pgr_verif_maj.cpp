// The new-version check: the HTTP client's exact request, VerifPage, and the
// start-up check against an update site on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Kor_dec.h"
#include "platform/indy/idhttp.h"
#include "support/local_http_server.h"
#include "support/main_window_fixture.h"

namespace {

using Reply = LocalHttpServer::Reply;

const char kIndex[] = "/arbitrage/index.html";
const char kVersion[] = "/arbitrage/Korvane_2.22.02.html";

std::string Request(const std::string& path, const std::string& hostPort) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + hostPort +
         "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

std::string Message(const std::string& index) {
  return "Il \xE9xiste une nouvelle version d'Selvo_Dar\n\n    qui peut \xEAtre t\xE9l\xE9" "charg\xE9" "e sur :\n\n" +
         index + "\n\n  n'oubliez pas d'arr\xEAter Selvo_Dar \n\n            avant installation.";
}

// Whether the HTTP library is mapped into this process.
bool HttpLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

Reply Ok() { return LocalHttpServer::Status(200, "OK"); }
Reply Redirect(int code) {
  return LocalHttpServer::Status(code, "Moved", "Location: http://127.0.0.1/ailleurs.html\r\n");
}
// A status line whose status is no number.
Reply NoNumber() { return LocalHttpServer::Raw("HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n"); }

// Requests time out after 1.5 s here, so that no test waits long, while a
// loaded machine still answers in time.
class UpdateTest : public MainWindowTest {
 protected:
  void SetUp() override {
    indy::SetDefaultTimeout(1500);
    savedSite_ = SiteMaj;
    SiteMaj = server.Base();
    dir.Write("korvane.QMX", "");
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SiteMaj = savedSite_;
    indy::SetDefaultTimeout(5000);
  }
  std::vector<vcl::MessageRequest> Informations() const {
    std::vector<vcl::MessageRequest> out;
    for (const auto& m : dialogs.messages)
      if (m.icon == vcl::MsgIcon::Information) out.push_back(m);
    return out;
  }

  LocalHttpServer server;

 private:
  std::string savedSite_;
};

TEST(IdHTTP, NewClientsWaitFiveSeconds) { EXPECT_EQ(indy::TIdHTTP().Timeout, 5000); }

TEST(IdHTTP, SendsExactlyTheRequestAndNoProxy) {
  LocalHttpServer server;
  server.On(kIndex, LocalHttpServer::Status(200, "OK", "", "page"));
  // A proxy in the environment is not used.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("HTTP_PROXY", proxy.c_str(), 1);
  indy::TIdHTTP http;
  const std::string body = http.Get(server.Base() + kIndex);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(body, "page");
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{Request(kIndex, server.HostPort())});
}

TEST(IdHTTP, RefusedRepliesRaiseWithTheirStatus) {
  LocalHttpServer server;
  server.On("/a", LocalHttpServer::Status(404, "Not Found"));
  server.On("/b", Redirect(302));
  server.On("/c", LocalHttpServer::Status(200, "OK", "Location: /ailleurs\r\n"));
  for (const char* path : {"/a", "/b", "/c"}) {
    indy::TIdHTTP http;
    EXPECT_THROW(http.Get(server.Base() + path), indy::EIdHTTPProtocolException) << path;
    EXPECT_TRUE(http.ReplyReceived()) << path;
  }
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/a", "/b", "/c"})) << "redirects are not followed";
}

TEST(IdHTTP, AddressWithoutPlainHttpHostSendsNothing) {
  LocalHttpServer server;
  const std::string hostPort = server.HostPort();
  const int loads = indy::HttpLibraryLoads();
  for (const std::string& url :
       {std::string(kIndex), std::string(), "https://" + hostPort + kIndex, "ftp://" + hostPort + kIndex,
        "http://user:mot@" + hostPort + kIndex, "http://:mot@" + hostPort + kIndex, std::string("http:///x"),
        std::string("http://"), std::string("http:/") + hostPort + kIndex, "//" + hostPort + kIndex}) {
    indy::TIdHTTP http;
    EXPECT_THROW(http.Get(url), indy::EIdSocketError) << url;
    EXPECT_FALSE(http.ReplyReceived()) << url;
    EXPECT_EQ(http.ResponseCode(), -1) << url;
  }
  EXPECT_TRUE(server.Requests().empty());
  // Such an address is refused before the HTTP library is even opened.
  EXPECT_EQ(indy::HttpLibraryLoads(), loads);
}

TEST(IdHTTP, SchemeIsCaseBlind) {
  LocalHttpServer server;
  server.On(kIndex, Ok());
  indy::TIdHTTP http;
  http.Get("HTTP://" + server.HostPort() + kIndex);
  EXPECT_EQ(http.ResponseCode(), 200);
}

// A missing HTTP library makes every request fail quietly, as an
// unreachable site does; a library found later serves again.
TEST(IdHTTP, MissingLibraryFailsTheRequestWithoutSendingIt) {
  LocalHttpServer server;
  server.On(kIndex, Ok());
  // A library that is not there, and one that is no HTTP library.
  for (const char* name : {"libcurl-absente.so.4", "libz.so.1"}) {
    indy::SetHttpLibrary(name);
    for (int i = 0; i < 2; ++i) {
      indy::TIdHTTP http;
      EXPECT_THROW(http.Get(server.Base() + kIndex), indy::EIdSocketError) << name;
      EXPECT_FALSE(http.ReplyReceived()) << name;
      EXPECT_EQ(http.ResponseCode(), -1) << name;
    }
  }
  EXPECT_TRUE(server.Requests().empty());
  indy::SetHttpLibrary("libcurl.so.4");
  indy::TIdHTTP http;
  EXPECT_EQ(http.Get(server.Base() + kIndex), "<html></html>");
  EXPECT_EQ(server.Paths(), std::vector<std::string>{kIndex});
}

// ---------------------------------------------------------------------------
// VerifPage: true only for 200 without "Location"; tells whether the server
// answered at all.

struct PageCase {
  const char* name;
  Reply reply;
  bool result;
  bool answered;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class VerifPageTest : public UpdateTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(VerifPageTest, IsTrueOnlyFor200) {
  const PageCase& c = GetParam();
  server.On(kIndex, LocalHttpServer::Status(404, "Not Found"));
  Start();
  dialogs.messages.clear();
  server.On("/page.html", c.reply);
  EXPECT_EQ(VerifPage(server.Base() + "/page.html"), c.result);
  EXPECT_EQ(window->IdHTTP1.ReplyReceived(), c.answered);
  EXPECT_TRUE(dialogs.messages.empty()) << "VerifPage shows nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifPageTest,
    ::testing::Values(PageCase{"Ok", Ok(), true, true},
                      PageCase{"NoContent", LocalHttpServer::Status(204, "No Content", "", ""), false, true},
                      PageCase{"Partial", LocalHttpServer::Status(206, "Partial Content"), false, true},
                      PageCase{"NotFound", LocalHttpServer::Status(404, "Not Found"), false, true},
                      PageCase{"ServerError", LocalHttpServer::Status(500, "Internal Server Error"), false, true},
                      PageCase{"Moved", Redirect(301), false, true}, PageCase{"Found", Redirect(302), false, true},
                      PageCase{"NotModified", LocalHttpServer::Status(304, "Not Modified", "", ""), false, true},
                      PageCase{"OkWithLocation", LocalHttpServer::Status(200, "OK", "location: /x\r\n"), false, true},
                      PageCase{"StatusWithoutNumber", NoNumber(), false, true},
                      PageCase{"NotHttp", LocalHttpServer::Raw("bonjour\r\n\r\n"), false, true},
                      PageCase{"ClosedUnanswered", LocalHttpServer::Close(), false, false},
                      PageCase{"Reset", LocalHttpServer::Reset(), false, false},
                      PageCase{"SilentPastTheTimeOut", LocalHttpServer::Silent(), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, VerifPageOfAnUnreachableHostIsFalse) {
  server.On(kIndex, LocalHttpServer::Status(404, "Not Found"));
  Start();
  const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  EXPECT_FALSE(VerifPage(closed + kIndex));
  EXPECT_FALSE(window->IdHTTP1.ReplyReceived());
}

// ---------------------------------------------------------------------------
// The check at start-up.

struct CheckCase {
  const char* name;
  Reply index;
  Reply version;
  bool message;
  bool versionAsked;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class StartUpCheckTest : public UpdateTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StartUpCheckTest, AnnouncesANewVersionOnlyWhenItShould) {
  const CheckCase& c = GetParam();
  server.On(kIndex, c.index);
  server.On(kVersion, c.version);
  Start();

  std::vector<std::string> expected{Request(kIndex, server.HostPort())};
  if (c.versionAsked) expected.push_back(Request(kVersion, server.HostPort()));
  EXPECT_EQ(server.Requests(), expected);

  const auto infos = Informations();
  if (c.message) {
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].title, "Information");
    EXPECT_EQ(infos[0].buttons, vcl::MsgButtons::Ok);
    EXPECT_EQ(infos[0].text, Message(server.Base() + kIndex));
  } else {
    EXPECT_TRUE(infos.empty());
  }
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  // The start-up goes on.
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpCheckTest,
    ::testing::Values(
        CheckCase{"VersionMissing", Ok(), LocalHttpServer::Status(404, "Not Found"), true, true},
        CheckCase{"VersionCurrent", Ok(), Ok(), false, true},
        CheckCase{"IndexMissing", LocalHttpServer::Status(404, "Not Found"), Ok(), false, false},
        CheckCase{"IndexRedirected", Redirect(302), Ok(), false, false},
        CheckCase{"IndexWithoutNumber", NoNumber(), Ok(), false, false},
        CheckCase{"IndexSilent", LocalHttpServer::Silent(), Ok(), false, false},
        CheckCase{"VersionMoved", Ok(), Redirect(301), true, true},
        CheckCase{"VersionNoContent", Ok(), LocalHttpServer::Status(204, "No Content", "", ""), true, true},
        CheckCase{"VersionOkWithLocation", Ok(), LocalHttpServer::Status(200, "OK", "Location: /x\r\n"), true, true},
        CheckCase{"VersionWithoutNumber", Ok(), NoNumber(), true, true},
        CheckCase{"VersionServerError", Ok(), LocalHttpServer::Status(503, "Service Unavailable"), true, true},
        // No answer at all says nothing about the version.
        CheckCase{"VersionClosedUnanswered", Ok(), LocalHttpServer::Close(), false, true},
        CheckCase{"VersionReset", Ok(), LocalHttpServer::Reset(), false, true},
        CheckCase{"VersionSilent", Ok(), LocalHttpServer::Silent(), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, SiteRefusingTheVersionPageShowsNothing) {
  // The site stops listening once the index page has answered.
  server.On(kIndex, LocalHttpServer::ThenRefuse(Ok()));
  Start();
  EXPECT_EQ(server.Paths(), std::vector<std::string>{kIndex});
  EXPECT_TRUE(Informations().empty());
}

TEST_F(UpdateTest, UnreachableSiteShowsNothing) {
  SiteMaj = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  Start();
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UpdateTest, EmptySiteSendsNothingAndLoadsNoHttpLibrary) {
  SiteMaj.clear();
  const int loads = indy::HttpLibraryLoads();
  Start();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(window->IdHTTP1.ReplyReceived());
  EXPECT_EQ(window->IdHTTP1.ResponseCode(), -1);
  EXPECT_EQ(indy::HttpLibraryLoads(), loads);
  // Nothing of the program links the library: unless an earlier test of
  // this process has sent a request, it is not mapped at all.
  if (loads == 0) EXPECT_FALSE(HttpLibraryMapped());
}

TEST_F(UpdateTest, SiteOpensTheHttpLibraryAtTheFirstRequest) {
  server.On(kIndex, Ok());
  server.On(kVersion, LocalHttpServer::Status(404, "Not Found"));
  const int loads = indy::HttpLibraryLoads();
  Start();
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{kIndex, kVersion}));
  EXPECT_EQ(Informations().size(), 1u);
  EXPECT_TRUE(HttpLibraryMapped());
  // Opened once at most, however many requests follow.
  EXPECT_LE(indy::HttpLibraryLoads(), loads + 1);
}

TEST_F(UpdateTest, MissingHttpLibraryShowsNothing) {
  server.On(kIndex, Ok());
  indy::SetHttpLibrary("libcurl-absente.so.4");
  Start();
  indy::SetHttpLibrary("libcurl.so.4");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
}

}  // namespace
