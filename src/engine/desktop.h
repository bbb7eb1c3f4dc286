// What the operating system offers the game besides the window: the user's data folder, the
// folder of the running program, reading the game's packaged files (inside a phone's package as
// well as from a folder) and opening an address in the browser. The SDL back-end installs its
// service at start-up; until then (and in builds without it) the null service knows no folder,
// reads no file and opens nothing.
#pragma once

#include <cstddef>
#include <string>

namespace jl {

class DesktopService {
public:
    virtual ~DesktopService() = default;
    virtual std::string DataFolder() const = 0;  // with a trailing '/'; "" when there is none
    virtual std::string BaseFolder() const = 0;  // the program's, with '/'; "" when unknown
    // The whole file into bytes; false with the reason in `why` when it is missing, unreadable
    // or larger than maxBytes. A relative path is the package's own file on a phone.
    virtual bool ReadFile(const std::string& path, size_t maxBytes, std::string& bytes,
                          std::string& why) const = 0;
    virtual void OpenURL(const std::string& url) = 0;
};

DesktopService& Desktop();
// Installs the service (null: the null service again); the caller keeps it alive.
void SetDesktop(DesktopService* service);

}  // namespace jl
