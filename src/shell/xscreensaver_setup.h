// chromaspindle --xscreensaver-setup: puts the program into one user's list of the
// screensaver daemon's hacks, ~/.xscreensaver, by xscreensaver_list.h. Run again it changes
// nothing; a file it changes is first copied to ~/.xscreensaver.before-chromaspindle, and
// the new text replaces the old in one rename, with the old file's permissions.
#pragma once

#include <string>

namespace chroma {

// The system's resource file, whose list of hacks a user's file without one starts from.
inline constexpr const char* kSystemScreensaverDefaults = "/etc/X11/app-defaults/XScreenSaver";

// Does it for the user whose home is `home`; prints what it did on standard output, or
// why it could not on standard error. The exit status: 0, or 1 when it could not.
int SetUpXscreensaver(const char* home);

}  // namespace chroma
