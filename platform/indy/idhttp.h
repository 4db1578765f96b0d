// The HTTP client component: one GET at a time, on libcurl, which is opened
// at the first request only (a run that sends none never loads it).
#pragma once

#include <string>

#include "platform/rtl/sysutils.h"

namespace indy {

// Base of the client's errors.
class EIdException : public rtl::Exception {
 public:
  explicit EIdException(const std::string& message) : rtl::Exception(message) {}
};

// The server answered with a reply that the client refuses: a status outside
// the 200 range, or a redirect, which the client doesn't follow.
class EIdHTTPProtocolException : public EIdException {
 public:
  EIdHTTPProtocolException(int code, const std::string& message) : EIdException(message), code_(code) {}
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// The request got no usable reply: the address is not a plain HTTP address,
// the host is unknown or unreachable, the connection failed or broke, the
// time-out ran out, or the reply is not HTTP.
class EIdSocketError : public EIdException {
 public:
  explicit EIdSocketError(const std::string& message) : EIdException(message) {}
};

// The time-out that new clients start with, in milliseconds (5000).
int DefaultTimeout();
// Changes it for the clients made afterwards (tests shorten it).
void SetDefaultTimeout(int ms);

// The HTTP library that the next request opens ("libcurl.so.4"); tests name
// a missing one. A library that can't be
// opened makes every request fail with EIdSocketError, sending nothing.
void SetHttpLibrary(const std::string& name);
// How many times the client has tried to open the library in this process.
int HttpLibraryLoads();

class TIdHTTP {
 public:
  // Longest time, in milliseconds, that one request may take from start to
  // end (connecting, sending, waiting, reading); a request still running then
  // fails.
  int Timeout = DefaultTimeout();

  // GET of an "http://host[:port]/path" address: connects to the host (port
  // 80 unless the address names one), never through a proxy, and sends
  // exactly
  //   GET <path> HTTP/1.1
  //   Host: <host[:port]>
  //   Accept: text/html, */*
  //   User-Agent: Mozilla/3.0 (compatible; Indy Library)
  // with no body. Returns the reply's body. Raises EIdHTTPProtocolException
  // for a reply whose status lies outside 200 to 299 or that carries a
  // "Location" header (whatever its status), EIdSocketError for every other
  // failure. An address without a host sends nothing and raises.
  // No window messages are handled while the request runs.
  std::string Get(const std::string& url);

  // The status code of the last request's reply, -1 when there was none.
  int ResponseCode() const { return responseCode_; }
  // Whether the last request got any reply from the server at all, even a
  // refused or garbled one; false when it got no answer (host unknown,
  // connection refused or broken before a reply, time-out before a reply).
  bool ReplyReceived() const { return replyReceived_; }

 private:
  int responseCode_ = -1;
  bool replyReceived_ = false;
};

}  // namespace indy
