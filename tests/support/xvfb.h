// Starting a virtual X display (Xvfb) for real windows, shared by the window tests and the
// start-up benchmark (header only: the benchmark links no test library).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts Xvfb with a 1920 x 1080 screen and waits until it takes clients. Returns the
// display's number ("" when Xvfb cannot start, with the reason in `whyNot`) and its process
// in `pid` (-1 when it could not be run); the caller ends it with SIGTERM, so that it
// removes its lock and socket.
inline std::string StartXvfb(pid_t& pid, std::string& whyNot) {
  pid = -1;
  int fds[2];
  if (pipe(fds) != 0) {
    whyNot = "no pipe to hear from Xvfb";
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                   "0",    "1920x1080x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  if (rc == 0) {
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    if (number.empty()) whyNot = "Xvfb ended without opening a display";
  } else {
    pid = -1;
    whyNot =
        rc == ENOENT ? "Xvfb is not installed" : "Xvfb cannot be run: " + std::string(strerror(rc));
  }
  close(fds[0]);
  return number;
}

}  // namespace testsupport
