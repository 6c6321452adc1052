#include "shell/xscreensaver_list.h"

#include <vector>

namespace chroma {

namespace {

// A line of the file, with its end of line.
struct Line {
  std::string_view text;  // without "\n"
  bool continues() const { return !text.empty() && text.back() == '\\'; }
};

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    lines.push_back({file.substr(0, end)});
    file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether `line` starts the resource: "programs:" after blanks, perhaps with a "*" or
// "name." before it, as in "*programs:" and "xscreensaver.programs:".
bool StartsProgramList(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  const std::size_t colon = line.find(':', i);
  if (colon == std::string_view::npos) return false;
  std::string_view name = line.substr(i, colon - i);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  constexpr std::string_view kName = "programs";
  if (name.size() < kName.size() || name.substr(name.size() - kName.size()) != kName) return false;
  const std::string_view before = name.substr(0, name.size() - kName.size());
  return before.empty() || before.back() == '*' || before.back() == '.';
}

// The lines [first, end) of the resource in `lines`, if there is one (the first only:
// the daemon reads one).
struct Span {
  std::size_t first = 0;
  std::size_t end = 0;
};

std::optional<Span> FindProgramList(const std::vector<Line>& lines) {
  bool continued = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!continued && StartsProgramList(lines[i].text)) {
      std::size_t end = i + 1;
      while (end < lines.size() && lines[end - 1].continues()) ++end;
      return Span{i, end};
    }
    continued = lines[i].continues();
  }
  return std::nullopt;
}

// Whether a line of the list runs the program: "chromaspindle" as a word of its own, or
// the end of a path, outside the quoted name.
bool RunsTheProgram(std::string_view line) {
  constexpr std::string_view kCommand = "chromaspindle";
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (quoted || line.compare(i, kCommand.size(), kCommand) != 0) continue;
    const bool starts = i == 0 || IsBlank(line[i - 1]) || line[i - 1] == '/' || line[i - 1] == ':';
    const std::size_t after = i + kCommand.size();
    const bool ends = after == line.size() || IsBlank(line[after]) || line[after] == '\\';
    if (starts && ends) return true;
  }
  return false;
}

std::string EntryLine(bool last) {
  std::string line = "\t\t\t\t";
  line += kHackEntry;
  line += last ? "\t\t    \\n" : "\t\t    \\n\\";
  return line;
}

// The lines of the list in `lines`, the entry added at its end.
std::vector<std::string> ListWithEntry(const std::vector<Line>& lines, Span span) {
  std::vector<std::string> list;
  for (std::size_t i = span.first; i < span.end; ++i) list.emplace_back(lines[i].text);
  std::string& last = list.back();
  if (last.find_first_not_of(" \t") == std::string::npos) {
    // The list ends in a blank line after a backslash: the entry goes before it.
    list.insert(list.end() - 1, EntryLine(false));
    return list;
  }
  const bool empty_header = list.size() == 1 && last.substr(last.find(':') + 1).find_first_not_of(" \t") ==
                                                    std::string::npos;
  if (last.back() == '\\') {
    // A file that ends in the middle of the list.
    list.push_back(EntryLine(true));
    return list;
  }
  if (empty_header) {
    last += "\t\\";
  } else if (last.size() >= 2 && last.compare(last.size() - 2, 2, "\\n") == 0) {
    last += "\\";
  } else {
    last += " \\n\\";
  }
  list.push_back(EntryLine(true));
  return list;
}

std::string Joined(const std::vector<Line>& lines, std::size_t first, std::size_t end) {
  std::string text;
  for (std::size_t i = first; i < end; ++i) text.append(lines[i].text).append("\n");
  return text;
}

bool ListRunsTheProgram(const std::vector<Line>& lines, Span span) {
  for (std::size_t i = span.first; i < span.end; ++i) {
    if (RunsTheProgram(lines[i].text)) return true;
  }
  return false;
}

}  // namespace

ListChange AddHackToList(std::string_view user_file, std::optional<std::string_view> system_file) {
  const std::vector<Line> lines = SplitLines(user_file);
  if (const std::optional<Span> span = FindProgramList(lines)) {
    if (ListRunsTheProgram(lines, *span)) return {};
    std::string text = Joined(lines, 0, span->first);
    for (const std::string& line : ListWithEntry(lines, *span)) text.append(line).append("\n");
    text += Joined(lines, span->end, lines.size());
    return {ListChange::Kind::Added, std::move(text)};
  }

  // No list of the user's: the system's with the entry, after everything else in the file.
  std::string text(user_file);
  if (!text.empty() && text.back() != '\n') text += '\n';
  const std::vector<Line> system = SplitLines(system_file.value_or(std::string_view{}));
  const std::optional<Span> span = FindProgramList(system);
  // The system's list has it already (put there by the administrator): the daemon runs that.
  if (span && ListRunsTheProgram(system, *span)) return {};
  if (!span) {
    text += "programs:\t\\\n" + EntryLine(true) + "\n";
    return {ListChange::Kind::AddedAlone, std::move(text)};
  }
  std::vector<std::string> list = ListWithEntry(system, *span);
  // The user's resource is "programs:", whatever the system's file calls it.
  list.front() = "programs:" + list.front().substr(list.front().find(':') + 1);
  for (const std::string& line : list) text.append(line).append("\n");
  return {ListChange::Kind::AddedToSystemList, std::move(text)};
}

}  // namespace chroma
