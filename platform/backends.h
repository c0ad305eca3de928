// Inside the platform layer: the factories of the two backends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/services.h"

namespace plat {

// Null (and `error` set) when the script cannot be read or has bad lines.
std::unique_ptr<Services> MakeHeadless(const Options& options, std::string& error);
// Reads and parses the script named by the options (or given as text).
bool LoadScript(const Options& options, std::vector<ScriptCommand>& commands, std::string& error);
// Null with `error` set when the script is bad, or when there is no display to show a
// window on (then SetInitFailure(InitFailure::NoDisplay) says so).
std::unique_ptr<Services> MakeSdl(const Options& options, std::string& error);
// Where Init finds MakeSdl once UseSdlBackend has been called (null before).
using BackendFactory = std::unique_ptr<Services> (*)(const Options& options, std::string& error);
void SetSdlFactory(BackendFactory factory);
void SetInitFailure(InitFailure failure);

}  // namespace plat
