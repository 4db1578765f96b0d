// The HTTP client: the exact request it sends, the replies it refuses, the
// addresses it won't send to, and the HTTP library opened at the first
// request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/indy/idhttp.h"
#include "support/local_http_server.h"

namespace {

const char kPage[] = "/arbitrage/index.html";

TEST(IdHTTP, NewClientsWaitFiveSeconds) { EXPECT_EQ(indy::TIdHTTP().Timeout, 5000); }

TEST(IdHTTP, SendsExactlyTheRequestAndNoProxy) {
  LocalHttpServer server;
  server.On(kPage, LocalHttpServer::Status(200, "OK", "", "page"));
  // A proxy in the environment is not used.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("HTTP_PROXY", proxy.c_str(), 1);
  indy::TIdHTTP http;
  const std::string body = http.Get(server.Base() + kPage);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(body, "page");
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{IdHttpGet(kPage, server.HostPort())});
}

TEST(IdHTTP, RefusedRepliesRaiseWithTheirStatus) {
  LocalHttpServer server;
  server.On("/a", LocalHttpServer::Status(404, "Not Found"));
  server.On("/b", LocalHttpServer::Status(302, "Moved", "Location: http://127.0.0.1/ailleurs.html\r\n"));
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
       {std::string(kPage), std::string(), "https://" + hostPort + kPage, "ftp://" + hostPort + kPage,
        "http://user:mot@" + hostPort + kPage, "http://:mot@" + hostPort + kPage, std::string("http:///x"),
        std::string("http://"), std::string("http:/") + hostPort + kPage, "//" + hostPort + kPage}) {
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
  server.On(kPage, LocalHttpServer::Status(200, "OK"));
  indy::TIdHTTP http;
  http.Get("HTTP://" + server.HostPort() + kPage);
  EXPECT_EQ(http.ResponseCode(), 200);
}

// A missing HTTP library makes every request fail quietly, as an
// unreachable site does; a library found later serves again.
TEST(IdHTTP, MissingLibraryFailsTheRequestWithoutSendingIt) {
  LocalHttpServer server;
  server.On(kPage, LocalHttpServer::Status(200, "OK"));
  // A library that is not there, and one that is no HTTP library.
  for (const char* name : {"libcurl-absente.so.4", "libz.so.1"}) {
    indy::SetHttpLibrary(name);
    for (int i = 0; i < 2; ++i) {
      indy::TIdHTTP http;
      EXPECT_THROW(http.Get(server.Base() + kPage), indy::EIdSocketError) << name;
      EXPECT_FALSE(http.ReplyReceived()) << name;
      EXPECT_EQ(http.ResponseCode(), -1) << name;
    }
  }
  EXPECT_TRUE(server.Requests().empty());
  indy::SetHttpLibrary("libcurl.so.4");
  indy::TIdHTTP http;
  EXPECT_EQ(http.Get(server.Base() + kPage), "<html></html>");
  EXPECT_EQ(server.Paths(), std::vector<std::string>{kPage});
}

}  // namespace
