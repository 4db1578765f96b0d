// The new-version check: VerifPage, and the start-up check against an update
// site on 127.0.0.1.
#include <gtest/gtest.h>

#include <fstream>

#include "Kor_dec.h"
#include "platform/indy/idhttp.h"
#include "support/local_http_server.h"
#include "support/main_window_fixture.h"

namespace {

using Reply = LocalHttpServer::Reply;

// The update site serves these two paths under SiteMaj. The version page's name carries the
// version text 2.22.02, which the draw tests check as NumVersion, so a site that serves it
// announces nothing (VersionCurrent) and one that lacks it announces a new version
// (VersionMissing).
const char kIndex[] = "/arbitrage/index.html";
const char kVersion[] = "/arbitrage/Korvane_2.22.02.html";

// Builds the expected new-version notice with the index page's full address set in its middle; the
// shown text is compared with it byte for byte.
std::string Message(const std::string& index) {
  return "Il \xE9xiste une nouvelle version d'Selvo_Dar\n\n    qui peut \xEAtre t\xE9l\xE9" "charg\xE9" "e sur :\n\n" +
         index + "\n\n  n'oubliez pas d'arr\xEAter Selvo_Dar \n\n            avant installation.";
}

// Whether the HTTP library is mapped into this process.
bool HttpLibraryMapped() {
  // Each line of /proc/self/maps describes one mapping of this process, with the file's path for a
  // file mapping, so a line holding libcurl means the library is loaded; where /proc is missing
  // the stream fails at once and the answer is false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

// A plain 200, the one answer VerifPage accepts.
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
  // Shortens the request timeout, points the global SiteMaj at the local server (keeping its old
  // value for TearDown) and writes an empty korvane.QMX into the test directory, all before a test
  // calls Start.
  void SetUp() override {
    indy::SetDefaultTimeout(1500);
    savedSite_ = SiteMaj;
    SiteMaj = server.Base();
    dir.Write("korvane.QMX", "");
  }
  // The base teardown runs first; then the global site and the 5000 ms timeout get their values
  // back, so later tests in the process start from them.
  void TearDown() override {
    MainWindowTest::TearDown();
    SiteMaj = savedSite_;
    indy::SetDefaultTimeout(5000);
  }
  // Keeps only the dialogs shown with the Information icon, which is how the new-version notice
  // appears; errors are checked separately through ErrorTexts.
  std::vector<vcl::MessageRequest> Informations() const {
    std::vector<vcl::MessageRequest> out;
    for (const auto& m : dialogs.messages)
      if (m.icon == vcl::MsgIcon::Information) out.push_back(m);
    return out;
  }

  // Answers each path with the reply set by On and records every request it receives.
  LocalHttpServer server;

 private:
  std::string savedSite_;
};

// ---------------------------------------------------------------------------
// VerifPage: true only for 200 without "Location"; tells whether the server
// answered at all.

struct PageCase {
  // Case name, also used as the generated test's name.
  const char* name;
  Reply reply;
  // What VerifPage must return.
  bool result;
  // What IdHTTP1.ReplyReceived must report afterwards: false only when no status came back at all.
  bool answered;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class VerifPageTest : public UpdateTest, public ::testing::WithParamInterface<PageCase> {};

// The index answers 404, so the start-up check neither asks for the version page nor shows a
// notice; messages are cleared anyway, so only what VerifPage does is seen. The tested page is
// registered after Start, so the start-up never requests it.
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

// Only a plain 200 counts. Any other code, a 200 carrying a Location header in any letter case, or
// a malformed status line gives false even though the server answered. A closed, reset or silent
// connection gives false with no reply received.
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

// ClosedPort gives a local port with no listener, so the connection is refused and no reply is
// received.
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
  // Reply of the index page.
  Reply index;
  // Reply of the version page, served only if the index passed with a plain 200.
  Reply version;
  // Whether the new-version notice must show.
  bool message;
  // Whether the check must go on to request the version page.
  bool versionAsked;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class StartUpCheckTest : public UpdateTest, public ::testing::WithParamInterface<CheckCase> {};

// Requests are compared whole and in order: the index always comes first, and the version page
// follows only once the index has passed VerifPage.
TEST_P(StartUpCheckTest, AnnouncesANewVersionOnlyWhenItShould) {
  const CheckCase& c = GetParam();
  server.On(kIndex, c.index);
  server.On(kVersion, c.version);
  Start();

  std::vector<std::string> expected{IdHttpGet(kIndex, server.HostPort())};
  if (c.versionAsked) expected.push_back(IdHttpGet(kVersion, server.HostPort()));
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

// The index must answer a plain 200 before the version page is asked for. After that, any
// version-page answer other than a plain 200 announces a new version (a 503, for example). A
// version page that never answers announces nothing.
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
  // Only the index reached the server; the version request was refused and, with no reply, shows
  // no notice.
  EXPECT_EQ(server.Paths(), std::vector<std::string>{kIndex});
  EXPECT_TRUE(Informations().empty());
}

// A site nobody listens on: the index gets no reply, so not even an error box shows.
TEST_F(UpdateTest, UnreachableSiteShowsNothing) {
  SiteMaj = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  Start();
  EXPECT_TRUE(dialogs.messages.empty());
}

// With an empty site no request goes out: no reply, a response code of -1, and an unchanged count
// of HTTP library loads.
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

// The index answers and the version page is missing, so the notice shows. By then the library is
// mapped, and it has been loaded at most once for the two requests, or not at all if an earlier
// test had already loaded it.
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

// Points the HTTP layer at a library file that does not exist, then restores the real name right
// after Start so later tests get it back. No request reaches the server, nothing is shown, and the
// start-up still fills the grid.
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
