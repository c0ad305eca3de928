// The teahouse program.
#include <cstdio>

#include "app/shell.h"
#include "app/shell_hooks.h"

namespace {

// Each layer above the shell fills its start-up and shutdown steps here.
void RegisterLayerHooks(ShellHooks& hooks) {
  (void)hooks;
}

}  // namespace

int main(int argc, char** argv) {
  ShellOptions options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "teahouse: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  RegisterLayerHooks(GetShellHooks());
  return RunGame(options);
}
