// A display of the test's own in front of a real X server: every connection a client
// makes to it is relayed to the server, until the test makes the server stop taking
// requests. From then on a client's next write meets a socket whose reader is gone,
// while its reads still wait: the order in which a client meets a server that ends
// between the client's poll and its write, which the real server's end gives only by
// chance.
// The display is found by clients as any local one is, in the abstract socket
// namespace (nothing is written to the file system); its number is one that no server
// uses, and a server that starts later skips it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dvtest {

class XServerProxy {
 public:
  // `serverDisplay`: ":N" of the server. display() is empty when no display could be made.
  explicit XServerProxy(const std::string& serverDisplay);
  ~XServerProxy();
  XServerProxy(const XServerProxy&) = delete;
  XServerProxy& operator=(const XServerProxy&) = delete;

  const std::string& display() const { return display_; }
  // Every client connection, made or still to come, stops being read.
  void stopTakingRequests();

 private:
  struct Link {
    int client;
    int server;
  };
  void relay();
  void accept();
  void stopReading(int client);

  std::string serverSocket_;
  std::string display_;
  int listening_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> ending_{false};
  std::mutex lock_;
  bool requestsTaken_ = true;
  std::vector<Link> links_;
  std::thread relay_;
};

}  // namespace dvtest
