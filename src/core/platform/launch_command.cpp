/*
 * Builds a launch command in two stages. SplitCommandLine breaks the template into arguments with
 * shell-like quoting. BuildLaunchArguments then expands field codes argument by argument, using
 * IsWholeFieldCode and ExpandArgument. One fileUsed flag is shared across all arguments, so the
 * file goes in at most once. For example, `viewer --open=%f %F` with "/a b.jpg" gives ["viewer",
 * "--open=/a b.jpg"].
 */
#include "core/platform/launch_command.h"

namespace pictaro {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsFileCode(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U' || c == '1'; }

// Replaces the field codes inside one argument. `fileUsed` tells whether the
// file was already put in; it is put in at most once.
std::string ExpandArgument(const std::string& arg, const std::string& file, bool& fileUsed) {
  std::string out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    // A '%' that ends the argument is copied as it is.
    if (arg[i] != '%' || i + 1 == arg.size()) {
      out += arg[i];
      continue;
    }
    char code = arg[++i];
    if (code == '%') {
      out += '%';
    } else if (IsFileCode(code)) {
      if (!fileUsed) out += file;
      fileUsed = true;
    } else if (code != 'i' && code != 'c' && code != 'k') {
      out += '%';  // not a field code: kept as written
      out += code;
    }
  }
  return out;
}

bool IsWholeFieldCode(const std::string& arg) {
  return arg.size() == 2 && arg[0] == '%' && (IsFileCode(arg[1]) || arg[1] == 'i' || arg[1] == 'c' || arg[1] == 'k');
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else current += c;
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < line.size() && std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
        current += line[++i];
      } else {
        current += c;
      }
    } else if (IsBlank(c)) {
      // Runs of blanks give no empty arguments, but a quoted empty string ("") sets inArg and so
      // yields one empty argument.
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
    } else {
      inArg = true;
      if (c == '"' || c == '\'') quote = c;
      else if (c == '\\' && i + 1 < line.size()) current += line[++i];
      else current += c;
    }
  }
  // An unclosed quote makes the whole line unusable.
  if (quote) return std::nullopt;
  if (inArg) args.push_back(std::move(current));
  return args;
}

std::optional<std::vector<std::string>> BuildLaunchArguments(std::string_view commandTemplate, const std::string& file) {
  auto split = SplitCommandLine(commandTemplate);
  if (!split || split->empty()) return std::nullopt;
  std::vector<std::string> out;
  bool fileUsed = false;
  for (std::size_t i = 0; i < split->size(); ++i) {
    const std::string& arg = (*split)[i];
    // Index 0 is the program, so it is never treated as a field code and is pushed unexpanded
    // below.
    if (i > 0 && IsWholeFieldCode(arg)) {
      // A whole-argument code is replaced by the file or dropped, never left
      // as an empty argument.
      if (IsFileCode(arg[1]) && !fileUsed) {
        out.push_back(file);
        fileUsed = true;
      }
      continue;
    }
    out.push_back(i == 0 ? arg : ExpandArgument(arg, file, fileUsed));
  }
  // out is non-empty because the program was pushed at index 0; an empty program name, as in `""
  // %f`, is refused.
  if (out[0].empty()) return std::nullopt;
  if (!fileUsed) out.push_back(file);
  return out;
}

}  // namespace pictaro
