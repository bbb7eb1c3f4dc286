// The user's own folders on the desktop: home and the XDG Music, Videos and Pictures folders.
#pragma once

#include <string>

namespace jl {

enum class UserFolder { Home, Music, Videos, Pictures };

// The folder's path without a trailing '/'. Music, Videos and Pictures come from the environment
// variable XDG_<NAME>_DIR when set, else from the user's XDG user-dirs.dirs file, else from
// <home>/Music, <home>/Videos and <home>/Pictures; the folder need not exist.
std::string UserFolderPath(UserFolder folder);

}  // namespace jl
