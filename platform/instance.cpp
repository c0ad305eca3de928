/*
 * Lets one process per name own a Unix-domain socket and lets later ones reach it. Both sides
 * derive the same path from the name. A later start connects and writes a short request; the
 * owner, once Listen has succeeded, collects such requests whenever PollRaiseRequest runs. A
 * socket file alone proves nothing, so a name counts as taken only when a connect succeeds.
 * Closing the lock removes the file along with the descriptor.
 */
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/services.h"

namespace plat {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must leave one byte for the terminator, which the copy below takes along.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool UsableDir(const char* dir) {
  if (!dir || dir[0] != '/') return false;
  if (std::strlen(dir) > 60) return false;  // leave room for the name in sun_path
  struct stat st;
  return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

int ConnectTo(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string InstanceSocketPath(const std::string& name) {
  uint32_t hash = 2166136261u;  // FNV-1a keeps names that sanitise alike apart
  std::string clean;
  for (unsigned char c : name) {
    // The hash runs over the whole name while the readable part stops at 40 characters, so long
    // names that differ only near the end still get different hash input.
    hash = (hash ^ c) * 16777619u;
    if (clean.size() < 40) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
      clean += keep ? static_cast<char>(c) : '_';
    }
  }
  char tail[32];
  std::snprintf(tail, sizeof tail, "-%08x.sock", hash);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (UsableDir(runtime)) {
    std::string dir = runtime;
    if (dir.back() != '/') dir += '/';
    return dir + "teahouse-" + clean + tail;
  }
  return "/tmp/teahouse-" + std::to_string(getuid()) + "-" + clean + tail;
}

bool InstanceRaiseExisting(const std::string& name) {
  int fd = ConnectTo(InstanceSocketPath(name));
  if (fd < 0) return false;
  const char request[] = "raise\n";
  // MSG_NOSIGNAL keeps an owner that has already hung up from ending this process with SIGPIPE.
  // The connect was the answer, so a failed send does not change the result.
  ssize_t ignored = send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
  (void)ignored;
  close(fd);
  return true;
}

bool InstanceLock::Listen(const std::string& name) {
  Close();
  const std::string path = InstanceSocketPath(name);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    Log("single instance: no socket (%s)\n", std::strerror(errno));
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EADDRINUSE) {
      Log("single instance: cannot use %s (%s)\n", path.c_str(), std::strerror(errno));
      close(fd);
      return false;
    }
    // Left behind by a game that did not end cleanly when nobody answers on it.
    int probe = ConnectTo(path);
    if (probe >= 0) {
      close(probe);
      close(fd);
      return false;
    }
    // bind fails on an existing file even when no process listens there, so the old one must go
    // before the second try.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      Log("single instance: cannot use %s (%s)\n", path.c_str(), std::strerror(errno));
      close(fd);
      return false;
    }
  }
  if (listen(fd, 4) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool InstanceLock::PollRaiseRequest() {
  if (fd_ < 0) return false;
  bool asked = false;
  for (;;) {
    int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    // Only a second start sends the request; a game that found the name taken merely
    // probes it and hangs up. The sender writes at once, so a short wait is enough.
    timeval wait{0, 200000};
    // On Linux accept4 does not pass on the listener's non-blocking mode, so without this limit a
    // silent client would hold the caller in recv.
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char request[8] = {};
    const ssize_t got = recv(client, request, sizeof request, 0);
    if (got >= 5 && std::memcmp(request, "raise", 5) == 0) asked = true;
    close(client);
  }
  return asked;
}

void InstanceLock::Close() {
  // Nothing is unlinked unless this object holds the socket, so after a failed Listen the other
  // game's file stays.
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

}  // namespace plat
