#pragma once
// A small parser for subcommand options: "--name value", "--name=value",
// short aliases, flags, repeatable options and positional arguments.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictaro::cli {

struct OptionSpec {
  std::string Name;        // without dashes, e.g. "preset"
  char Short = 0;          // e.g. 'o' for -o
  bool TakesValue = false;
};

class ParsedArgs {
 public:
  bool Has(const std::string& name) const { return values_.count(name) > 0; }
  std::optional<std::string> Value(const std::string& name) const;
  const std::vector<std::string>& Values(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  friend ParsedArgs ParseArgs(const std::vector<std::string>&, const std::vector<OptionSpec>&, std::string*);
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positional_;
};

// Parses `args`; "--help"/"-h" are always known. On an unknown option or a
// missing value, `error` receives the message and the result is empty.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string* error);

// Splits "KEY=VALUE"; false when there is no "=" or the key is empty.
bool SplitAssignment(const std::string& text, std::string* key, std::string* value);

}  // namespace pictaro::cli
