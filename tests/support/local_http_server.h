// A small HTTP server on 127.0.0.1 for tests, run on a thread of its own: it
// records the exact bytes of every request and answers each path from a
// script (raw reply bytes, a closed connection, or silence).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
 public:
  // What the server does with a request for one path.
  struct Reply {
    enum Kind { Send, Close, Reset, Silent } kind = Send;
    std::string bytes;  // for Send: the whole reply, status line included
    // After this reply the server stops listening: later connections are
    // refused.
    bool thenRefuse = false;
  };

  // A reply with a status line, the extra header lines (each ending in CR
  // LF) and a body.
  static Reply Status(int code, const std::string& reason, const std::string& headers = {},
                      const std::string& body = "<html></html>") {
    return Raw("HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n" + headers +
               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
  static Reply Raw(std::string bytes) { return Reply{Reply::Send, std::move(bytes)}; }
  // The connection is accepted, the request read, then closed unanswered.
  static Reply Close() { return Reply{Reply::Close, {}}; }
  // The same, but the connection is reset.
  static Reply Reset() { return Reply{Reply::Reset, {}}; }
  // The request is read and never answered.
  static Reply Silent() { return Reply{Reply::Silent, {}}; }
  static Reply ThenRefuse(Reply r) {
    r.thenRefuse = true;
    return r;
  }

  LocalHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::pipe2(wake_, O_CLOEXEC);
    thread_ = std::thread([this] { Loop(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    if (listen_ >= 0) ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // "127.0.0.1:<port>", as the Host header names it.
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  // Paths without a reply of their own get a 404.
  void On(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> l(mutex_);
    replies_[path] = std::move(reply);
  }
  // The bytes of every request received so far, in order.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> l(mutex_);
    return requests_;
  }
  // The path of every request received so far, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const std::string& r : Requests()) {
      const size_t a = r.find(' ');
      const size_t b = a == std::string::npos ? a : r.find(' ', a + 1);
      out.push_back(b == std::string::npos ? r : r.substr(a + 1, b - a - 1));
    }
    return out;
  }

  // A port on 127.0.0.1 where nothing listens: connecting is refused.
  static int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

 private:
  // Waits until `fd` is readable; false when the server stops first.
  bool WaitReadable(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stop_) {
      if (::poll(p, 2, 1000) > 0) {
        if (p[1].revents) return false;
        if (p[0].revents) return true;
      }
    }
    return false;
  }

  void Loop() {
    while (WaitReadable(listen_)) {
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      const bool refuse = Serve(c);
      ::close(c);
      if (refuse) {
        ::close(listen_);
        listen_ = -1;
        return;
      }
    }
  }

  // Serves one connection; true when the server is to stop listening.
  bool Serve(int c) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!WaitReadable(c)) return false;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    Reply reply = Status(404, "Not Found");
    {
      std::lock_guard<std::mutex> l(mutex_);
      requests_.push_back(request);
      const size_t a = request.find(' ');
      const size_t b = a == std::string::npos ? a : request.find(' ', a + 1);
      if (b != std::string::npos) {
        const auto it = replies_.find(request.substr(a + 1, b - a - 1));
        if (it != replies_.end()) reply = it->second;
      }
    }
    switch (reply.kind) {
      case Reply::Send: {
        const char* p = reply.bytes.data();
        size_t left = reply.bytes.size();
        while (left > 0) {
          const ssize_t n = ::send(c, p, left, MSG_NOSIGNAL);
          if (n <= 0) break;
          p += n;
          left -= static_cast<size_t>(n);
        }
        // Let the client read the reply before the connection goes.
        ::shutdown(c, SHUT_WR);
        while (WaitReadable(c) && ::read(c, buf, sizeof buf) > 0) {
        }
        break;
      }
      case Reply::Close:
        break;
      case Reply::Reset: {
        linger l{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        break;
      }
      case Reply::Silent:
        // Until the client gives up.
        while (WaitReadable(c) && ::read(c, buf, sizeof buf) > 0) {
        }
        break;
    }
    return reply.thenRefuse;
  }

  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
};

// The exact bytes of the GET request that the HTTP client (indy::TIdHTTP)
// sends for a path to a host ("127.0.0.1:<port>").
inline std::string IdHttpGet(const std::string& path, const std::string& hostPort) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + hostPort +
         "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}
