#include "platform/indy/idhttp.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <string_view>
#include <type_traits>

namespace indy {
namespace {

int g_defaultTimeout = 5000;

// libcurl is opened on the first request, not at program start: most runs
// send none, and the library brings some twenty others with it (TLS,
// Kerberos, LDAP...). Only the header is used at build time, for the types.
struct Curl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_free) free;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

std::string g_libraryName = "libcurl.so.4";
const Curl* g_curl = nullptr;  // the entry points, once the library is open
int g_loads = 0;

// Opens the library and looks up its entry points; null when the library or
// one of them is missing (the next request tries again).
const Curl* Library() {
  if (g_curl) return g_curl;
  ++g_loads;
  void* lib = ::dlopen(g_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static Curl curl;
  bool complete = true;
  auto find = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(lib, name));
    complete = complete && entry;
  };
  find(curl.global_init, "curl_global_init");
  find(curl.url, "curl_url");
  find(curl.url_cleanup, "curl_url_cleanup");
  find(curl.url_set, "curl_url_set");
  find(curl.url_get, "curl_url_get");
  find(curl.free, "curl_free");
  find(curl.easy_init, "curl_easy_init");
  find(curl.easy_cleanup, "curl_easy_cleanup");
  find(curl.easy_setopt, "curl_easy_setopt");
  find(curl.easy_perform, "curl_easy_perform");
  find(curl.easy_getinfo, "curl_easy_getinfo");
  find(curl.easy_strerror, "curl_easy_strerror");
  find(curl.slist_append, "curl_slist_append");
  find(curl.slist_free_all, "curl_slist_free_all");
  if (!complete) {
    ::dlclose(lib);
    return nullptr;
  }
  // Once set up, the library stays open for the rest of the run.
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  g_curl = &curl;
  return g_curl;
}

// Whether a header line begins with `prefix`, whatever the case.
bool StartsNoCase(const char* s, size_t n, std::string_view prefix) {
  return n >= prefix.size() && rtl::SameText(std::string_view(s, prefix.size()), prefix);
}

// A first look at the address, before any library is opened: it must name
// the plain HTTP scheme and a host, without credentials. The library's own
// parser has the last word.
bool LooksLikeHttpAddress(const std::string& url) {
  constexpr std::string_view scheme = "http://";
  if (!StartsNoCase(url.data(), url.size(), scheme)) return false;
  const std::string_view rest = std::string_view(url).substr(scheme.size());
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return !authority.empty() && authority.find('@') == std::string_view::npos;
}

struct UrlDeleter {
  const Curl* api;
  void operator()(CURLU* u) const { api->url_cleanup(u); }
};
struct EasyDeleter {
  const Curl* api;
  void operator()(CURL* c) const { api->easy_cleanup(c); }
};
struct ListDeleter {
  const Curl* api;
  void operator()(curl_slist* l) const { api->slist_free_all(l); }
};

// The parts of one address; false when it is no plain HTTP address with a
// host (nothing is sent for it then).
bool ParseAddress(const Curl& curl, const std::string& url, CURLU* u) {
  if (curl.url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  auto part = [&curl, u](CURLUPart which, std::string& out) {
    char* p = nullptr;
    if (curl.url_get(u, which, &p, 0) != CURLUE_OK || !p) return false;
    out = p;
    curl.free(p);
    return true;
  };
  std::string scheme, host, user;
  if (!part(CURLUPART_SCHEME, scheme) || scheme != "http") return false;
  if (!part(CURLUPART_HOST, host) || host.empty()) return false;
  // Credentials in the address would add a header of their own.
  if (part(CURLUPART_USER, user) || part(CURLUPART_PASSWORD, user)) return false;
  return true;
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

void SetHttpLibrary(const std::string& name) {
  g_libraryName = name;
  g_curl = nullptr;
}

int HttpLibraryLoads() { return g_loads; }

std::string TIdHTTP::Get(const std::string& url) {
  responseCode_ = -1;
  replyReceived_ = false;
  if (!LooksLikeHttpAddress(url)) throw EIdSocketError("Adresse incorrecte : " + url);
  const Curl* api = Library();
  if (!api) throw EIdSocketError("Biblioth\xE8que HTTP introuvable : " + g_libraryName);
  const Curl& lib = *api;

  std::unique_ptr<CURLU, UrlDeleter> address(lib.url(), UrlDeleter{api});
  if (!address) throw EIdSocketError(rtl::OutOfMemoryText());
  if (!ParseAddress(lib, url, address.get())) throw EIdSocketError("Adresse incorrecte : " + url);

  std::unique_ptr<CURL, EasyDeleter> curl(lib.easy_init(), EasyDeleter{api});
  if (!curl) throw EIdSocketError(rtl::OutOfMemoryText());
  // libcurl sends Host on its own and replaces its own Accept with ours; it
  // adds no other header unless asked to.
  curl_slist* headers = nullptr;
  headers = lib.slist_append(headers, "Accept: text/html, */*");
  headers = lib.slist_append(headers, "User-Agent: Mozilla/3.0 (compatible; Indy Library)");
  std::unique_ptr<curl_slist, ListDeleter> headerList(headers, ListDeleter{api});
  if (!headers) throw EIdSocketError(rtl::OutOfMemoryText());

  Exchange x;
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  lib.easy_setopt(c, CURLOPT_CURLU, address.get());
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  lib.easy_setopt(c, CURLOPT_HTTPGET, 1L);
  lib.easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  lib.easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  lib.easy_setopt(c, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeout > 0 ? Timeout : 0));
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeout > 0 ? Timeout : 0));
  lib.easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  lib.easy_setopt(c, CURLOPT_HEADERDATA, &x);
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &x);
  lib.easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode rc = lib.easy_perform(c);
  long code = 0;
  lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  responseCode_ = code > 0 ? static_cast<int>(code) : -1;
  // A reply whose status line libcurl can't read is still a reply.
  replyReceived_ = x.replied || rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL;

  if (rc != CURLE_OK) {
    const std::string detail = error[0] ? error : lib.easy_strerror(rc);
    throw EIdSocketError("\xC9" "chec de la requ\xEA" "te " + url + " : " + detail);
  }
  if (code < 200 || code > 299 || x.location) throw EIdHTTPProtocolException(responseCode_, x.statusLine);
  return std::move(x.body);
}

}  // namespace indy
