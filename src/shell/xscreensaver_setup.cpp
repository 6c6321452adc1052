/*
 * Reads the user's file and the system's, has AddHackToList work out the new text, and writes a
 * backup before it replaces the user's file. Each write goes to a temporary file that is then
 * renamed, so a failure part way leaves the old file in place. Errors travel in errno from the
 * failing call to the message Fail prints.
 */
#include "shell/xscreensaver_setup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/printable_text.h"
#include "shell/xscreensaver_list.h"

namespace chroma {

namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file sets failbit on `text`, not badbit on `file`, so it gives an empty string and
  // not a failure.
  if (file.bad()) return std::nullopt;
  return text.str();
}

// Writes `text` to `path` whole or not at all; false with errno set when it could not.
bool WriteWhole(const std::string& path, const std::string& text, mode_t mode) {
  // The temporary file lies beside the target because rename works only within one file system.
  const std::string temporary = path + ".chromaspindle-new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Kept now, since fclose may change errno.
  const int write_error = errno;
  // fclose comes first so that the file is closed even after a short write, and it reports errors
  // of the last flush. chmod precedes rename, so the new file appears at `path` with its final
  // permissions.
  if (std::fclose(file) != 0 || !written || chmod(temporary.c_str(), mode) != 0 ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = written ? errno : write_error;
    std::remove(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "chromaspindle: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int SetUpXscreensaver(const char* home) {
  if (home == nullptr || *home == '\0') {
    std::fputs("chromaspindle: HOME is not set: no ~/.xscreensaver to add the program to\n", stderr);
    return 1;
  }
  std::string path = std::string(home) + "/.xscreensaver";
  // A link stays a link: the file it leads to is the one changed.
  if (char* target = realpath(path.c_str(), nullptr)) {
    path = target;
    std::free(target);
  }
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  // Only a missing file counts as an empty one; after any other error, going on could replace a
  // list that was never read.
  if (!exists && errno != ENOENT) return Fail("cannot read " + PrintableText(path));
  std::optional<std::string> user;
  if (exists) {
    user = ReadWhole(path);
    if (!user) return Fail("cannot read " + PrintableText(path));
  }
  // A system file that cannot be read is no error: AddHackToList gets nullopt and can add the
  // entry alone.
  const std::optional<std::string> system = ReadWhole(kSystemScreensaverDefaults);
  const ListChange change = AddHackToList(user.value_or(std::string{}), system);
  const std::string shown = PrintableText(path);
  if (change.kind == ListChange::Kind::AlreadyListed) {
    std::printf("The screensaver's list in %s runs chromaspindle already; nothing changed.\n", shown.c_str());
    return 0;
  }
  const std::string backup = path + ".before-chromaspindle";
  // The backup must succeed before the file is touched. The mask drops the file type and keeps the
  // permissions: 0100600 becomes 0600.
  if (exists && !WriteWhole(backup, *user, status.st_mode & 07777)) return Fail("cannot write " + PrintableText(backup));
  if (!WriteWhole(path, change.text, exists ? status.st_mode & 07777 : 0644)) {
    return Fail("cannot write " + shown);
  }
  // The precision passes the length, as a string_view need not end in NUL.
  std::printf("Added %.*s to the screensaver's list in %s", static_cast<int>(kHackEntry.size()), kHackEntry.data(),
              shown.c_str());
  switch (change.kind) {
    case ListChange::Kind::AddedToSystemList:
      std::printf(", after the hacks of %s", kSystemScreensaverDefaults);
      break;
    case ListChange::Kind::AddedAlone:
      std::printf(" (%s has no list of hacks: it is the only one)", kSystemScreensaverDefaults);
      break;
    case ListChange::Kind::Added:
    case ListChange::Kind::AlreadyListed: break;
  }
  std::printf(".\n");
  if (exists) std::printf("The file as it was is in %s.\n", PrintableText(backup).c_str());
  std::printf("Choose \"Chromaspindle\" in xscreensaver-settings.\n");
  return 0;
}

}  // namespace chroma
