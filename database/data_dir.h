// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where the data files are and how their names are resolved. Names are written as the system
// uses them ("DATA\ATTRS.DAT", "Data/INFLGR.DAT", "\DATA\PHRS.DAT", "data/cols" + ".HDR"): letter
// case does not matter, "/" and "\" are the same and a doubled separator is a single one, so
// every name finds its file in DATA/ whatever case the directory and the file have on disk.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lexmira {

// The directory of the running executable, symlinks resolved, ending with "/".
std::string ProgramDir();

// One rule finds each folder of the program ("DATA", "Filter", "manual"): the program directory
// when the folder is there, as in a build tree or an unpacked copy; otherwise the folder's
// installed place, reached from the program directory by the relative path the build was
// configured with (bin/ to /var/lib/lexmira for DATA, to lib/lexmira for Filter, to share/lexmira
// for manual), so that a copy installed below DESTDIR finds its own folders; otherwise the program
// directory again, where a missing folder is then reported. The result ends with "/", and the
// folder is found below it.
std::string FolderHome(const std::string& programDir, std::string_view folder);

// The installed place of folder's home as seen from programDir, ending with "/"; empty for a
// folder that has none.
std::string InstalledFolderHome(const std::string& programDir, std::string_view folder);

// The file on disk for programDir + relative name, or nothing when it does not exist. An exact
// match of each component is preferred; otherwise the first case-insensitive match in name order.
std::optional<std::filesystem::path> ResolveDataPath(const std::string& programDir,
                                                     const std::string& relativeName);

// A data file's name as the user should read it: the file found on disk, or, when there is none,
// programDir + the name with "/" for every separator and no doubled ones.
std::string DataFileDisplayPath(const std::string& programDir, const std::string& relativeName);

// The error for a data file that is not there: "File not found: " + its display path.
[[noreturn]] void ThrowFileNotFound(const std::string& programDir, const std::string& relativeName);

}  // namespace lexmira
