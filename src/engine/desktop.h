// What the operating system offers the game besides the window: the user's data folder and
// opening an address in the browser. The SDL back-end installs its service at start-up; until
// then (and in builds without it) the null service knows no folder and opens nothing.
#pragma once

#include <string>

namespace jl {

class DesktopService {
public:
    virtual ~DesktopService() = default;
    virtual std::string DataFolder() const = 0;  // with a trailing '/'; "" when there is none
    virtual void OpenURL(const std::string& url) = 0;
};

DesktopService& Desktop();
// Installs the service (null: the null service again); the caller keeps it alive.
void SetDesktop(DesktopService* service);

}  // namespace jl
