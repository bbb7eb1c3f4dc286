// `jalan prefs`: reads and edits the settings store from a shell, for tests, CI and support.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs `jalan prefs <args>` (args exclude the word "prefs") on the store at
// jl::Prefs::DefaultPath(). Returns 0 on success, 1 when the key is absent or the store cannot be
// opened or saved, 2 on a usage error (the usage text goes to `err`).
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
