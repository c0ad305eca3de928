// Single instance by window name: the running game listens on a Unix-domain socket whose
// name is derived from the window name; a second start connects to it, asks the running
// one to come forward, and ends.
#pragma once

#include <string>

namespace plat {

// The socket's path: in $XDG_RUNTIME_DIR (when it is an absolute directory path short
// enough for a socket name), else in /tmp with the user id in the name. The window name
// only contributes letters, digits, '-' and '_' (at most 40) and a hash of the whole name,
// so no name can point the path anywhere else.
std::string InstanceSocketPath(const std::string& name);

// True when a game with this window name runs and was asked to come forward.
bool InstanceRaiseExisting(const std::string& name);

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() { Close(); }

  // Starts listening; false (logged) when the socket cannot be made: the game goes on.
  bool Listen(const std::string& name);
  // True when a second start asked this game to come forward since the last call (a
  // connection that sends no request, such as another game probing the name, is none).
  bool PollRaiseRequest();
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace plat
