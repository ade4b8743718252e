#pragma once

// One function per lexmira-cli command, each in its own source file. argv[0] is the command name.

namespace lexmira::cli {

int RunHelp(int argc, char** argv);
int RunFilters(int argc, char** argv);
int RunServe(int argc, char** argv);

// Loads the linguistic database from the program directory, installs the engine and raises
// EngineReady. Throws lexmira::Error with the reason when there is nothing to load.
void LoadTranslator();

}  // namespace lexmira::cli
