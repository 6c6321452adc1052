// The screensaver daemon's list of hacks, the "programs:" resource of its X resource files
// (~/.xscreensaver for one user, /etc/X11/app-defaults/XScreenSaver for the system): an
// entry for this program added to a user's file, everything else in it kept as it was.
//
// The resource is one value over several lines, each ending in a backslash but the last;
// within it "\n" ends one entry: [-] [GL:] ["Name"] command words. The daemon takes the
// user's list instead of the system's, so a user's file without one gets the system's list
// first, and no other hack is lost. The entry goes at the end, so the places of the others,
// which a "selected:" number names, stay what they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chroma {

// The entry added: the screensaver's own window, the flash limit on.
inline constexpr std::string_view kHackEntry = "\"Chromaspindle\"  chromaspindle --root --calm";

struct ListChange {
  enum class Kind {
    AlreadyListed,     // an entry runs the program already (also a switched-off one): no change
    Added,             // added to the user's list
    AddedToSystemList, // the file had no list: the system's list with the entry added to it
    AddedAlone,        // neither had a list: a list of the entry alone
  };
  Kind kind = Kind::AlreadyListed;
  std::string text;  // the file's new text (empty for AlreadyListed)
};

// `user_file`: the text of ~/.xscreensaver (empty when there is none); `system_file`: the
// text of the system's resource file, or none.
ListChange AddHackToList(std::string_view user_file, std::optional<std::string_view> system_file);

}  // namespace chroma
