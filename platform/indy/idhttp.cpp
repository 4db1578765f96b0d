#include "platform/indy/idhttp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace indy {
namespace {

int g_defaultTimeout = 5000;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The parts of one address; false when it is no plain HTTP address with a
// host (nothing is sent for it then).
bool ParseAddress(const std::string& url, CURLU* u) {
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  auto part = [u](CURLUPart which, std::string& out) {
    char* p = nullptr;
    if (curl_url_get(u, which, &p, 0) != CURLUE_OK || !p) return false;
    out = p;
    curl_free(p);
    return true;
  };
  std::string scheme, host, user;
  if (!part(CURLUPART_SCHEME, scheme) || scheme != "http") return false;
  if (!part(CURLUPART_HOST, host) || host.empty()) return false;
  // Credentials in the address would add a header of their own.
  if (part(CURLUPART_USER, user) || part(CURLUPART_PASSWORD, user)) return false;
  return true;
}

// Whether a header line begins with `prefix`, whatever the case.
bool StartsNoCase(const char* s, size_t n, std::string_view prefix) {
  return n >= prefix.size() && rtl::SameText(std::string_view(s, prefix.size()), prefix);
}

struct Exchange {
  std::string body;
  std::string statusLine;
  bool replied = false;
  bool location = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const size_t n = size * count;
  x->replied = true;
  if (StartsNoCase(data, n, "HTTP/")) {
    // A new reply (after an interim one): only its own headers count.
    x->statusLine.assign(data, n);
    while (!x->statusLine.empty() && (x->statusLine.back() == '\r' || x->statusLine.back() == '\n'))
      x->statusLine.pop_back();
    x->location = false;
  } else if (StartsNoCase(data, n, "location:")) {
    x->location = true;
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const size_t n = size * count;
  x->replied = true;
  x->body.append(data, n);
  return n;
}

}  // namespace

int DefaultTimeout() { return g_defaultTimeout; }

void SetDefaultTimeout(int ms) { g_defaultTimeout = ms; }

std::string TIdHTTP::Get(const std::string& url) {
  responseCode_ = -1;
  replyReceived_ = false;
  GlobalInit();

  std::unique_ptr<CURLU, UrlDeleter> address(curl_url());
  if (!address) throw EIdSocketError("M\xE9moire insuffisante");
  if (!ParseAddress(url, address.get())) throw EIdSocketError("Adresse incorrecte : " + url);

  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw EIdSocketError("M\xE9moire insuffisante");
  // libcurl sends Host on its own and replaces its own Accept with ours; it
  // adds no other header unless asked to.
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: text/html, */*");
  headers = curl_slist_append(headers, "User-Agent: Mozilla/3.0 (compatible; Indy Library)");
  std::unique_ptr<curl_slist, ListDeleter> headerList(headers);
  if (!headers) throw EIdSocketError("M\xE9moire insuffisante");

  Exchange x;
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_CURLU, address.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeout > 0 ? Timeout : 0));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeout > 0 ? Timeout : 0));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode rc = curl_easy_perform(c);
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  responseCode_ = code > 0 ? static_cast<int>(code) : -1;
  // A reply whose status line libcurl can't read is still a reply.
  replyReceived_ = x.replied || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL;

  if (rc != CURLE_OK) {
    const std::string detail = error[0] ? error : curl_easy_strerror(rc);
    throw EIdSocketError("\xC9" "chec de la requ\xEA" "te " + url + " : " + detail);
  }
  if (code < 200 || code > 299 || x.location) throw EIdHTTPProtocolException(responseCode_, x.statusLine);
  return std::move(x.body);
}

}  // namespace indy
