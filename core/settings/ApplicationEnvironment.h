#pragma once
// What the settings need of the running application: its command line and
// its data folders. The executable hands over its arguments at start-up.

#include <string>
#include <vector>

namespace Quillmoor::Settings::ApplicationEnvironment {

// The arguments after the program name.
void SetCommandLineArguments(int argc, const char* const* argv);
void SetCommandLineArguments(std::vector<std::string> arguments);
const std::vector<std::string>& CommandLineArguments();

// The folder of the executable.
std::string ApplicationDataPath();
// Where the game keeps its files: QUILLMOOR_DATA_DIR when set, else the
// user's data folder ($XDG_DATA_HOME or ~/.local/share) followed by "/quillmoor".
std::string PersistentDataPath();

}  // namespace Quillmoor::Settings::ApplicationEnvironment
