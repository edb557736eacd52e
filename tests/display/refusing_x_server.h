// A display that answers every connection with the X protocol's "failed" reply and a
// reason, as a server does that refuses a client (no authorisation, say).
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace dvtest {

class RefusingXServer {
 public:
  // Listens on a free display number of the abstract socket namespace (no file).
  explicit RefusingXServer(std::string reason);
  ~RefusingXServer();
  RefusingXServer(const RefusingXServer&) = delete;
  RefusingXServer& operator=(const RefusingXServer&) = delete;

  // ":N"; empty when no number was free.
  const std::string& display() const { return display_; }

 private:
  void serve();
  void refuse(int client);

  std::string reason_;
  std::string display_;
  int listener_ = -1;
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

}  // namespace dvtest
