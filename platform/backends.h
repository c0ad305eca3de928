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
// Null when there is no display (`error` empty) or the script is bad (`error` set).
std::unique_ptr<Services> MakeSdl(const Options& options, std::string& error);
// Where Init finds MakeSdl once UseSdlBackend has been called (null before).
using BackendFactory = std::unique_ptr<Services> (*)(const Options& options, std::string& error);
void SetSdlFactory(BackendFactory factory);

}  // namespace plat
