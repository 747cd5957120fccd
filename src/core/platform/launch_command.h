#pragma once
// Turns a program's registered command template (a desktop entry's Exec
// line, such as `gimp-2.10 %U` or `"/opt/My Viewer/view" --open=%f`) into
// the argument list that opens one file. The template is split into
// arguments first and the file is put in afterwards, so a file name is
// always exactly one argument, whatever characters it holds; nothing is
// ever handed to a shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

// Splits a command line into arguments: blanks separate arguments, double
// and single quotes group, a backslash escapes the next character (inside
// double quotes only before " ` $ and \). Empty on unbalanced quotes.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// The program and its arguments for opening `file`: the first file field
// code (%f %F %u %U, or the classic %1) becomes the file, further file codes
// and the codes %i %c %k are dropped, "%%" becomes "%". Without any file
// code the file is appended as the last argument. Empty when the template
// cannot be split or names no program.
std::optional<std::vector<std::string>> BuildLaunchArguments(std::string_view commandTemplate, const std::string& file);

}  // namespace pictaro
