// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Building the database at start-up, in its fixed order. Runs once, on the loader thread; the
// stores are read-only once EngineReady is raised, which is the last thing it does. Errors that
// reach the caller stop start-up: the desktop program shows "Грешка \"…\" при инициализиране на
// базата данни!" and exits, the command line prints the message.

#include <string>

namespace lexmira {

// The program directory the database was loaded from (with a trailing "/").
const std::string& DatabaseDir();

// Builds every store but the collocations, in order, then raises EngineReady.
void LoadDatabase(const std::string& programDir);

// The loader thread's whole job: the collocation store from programDir + "data/cols", then
// LoadDatabase.
void LoadTranslator(const std::string& programDir);

}  // namespace lexmira
