/*
 * Matches each argument against an OptionSpec table and fills a ParsedArgs, which ParseArgs alone
 * writes as its friend. Option values are kept in order under the option's long name, so -o and
 * --out share one list. Value reads the last entry of that list and Values reads all of them.
 * Every other word becomes positional.
 */
#include "cli/args.h"

namespace pictaro::cli {

std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
  auto it = values_.find(name);
  // A flag stores one empty string, so for "--recurse" this returns "" rather than nothing; "--out
  // a --out b" gives "b".
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& name) const {
  static const std::vector<std::string> kNone;
  auto it = values_.find(name);
  return it == values_.end() ? kNone : it->second;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string* error) {
  ParsedArgs out;
  auto find = [&](const std::string& name, char shortName) -> const OptionSpec* {
    for (const auto& s : specs)
      if ((!name.empty() && s.Name == name) || (shortName && s.Short == shortName)) return &s;
    return nullptr;
  };
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and every word after "--" stay positional.
    if (onlyPositional || a.size() < 2 || a[0] != '-') {
      out.positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyPositional = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out.values_["help"].push_back("");
      continue;
    }
    std::string name;
    std::optional<std::string> inlineValue;
    const OptionSpec* spec = nullptr;
    if (a.rfind("--", 0) == 0) {
      name = a.substr(2);
      auto eq = name.find('=');
      if (eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.erase(eq);
      }
      spec = find(name, 0);
    } else if (a.size() == 2) {
      spec = find("", a[1]);
    }
    if (!spec) {
      *error = "unknown option " + a;
      return {};
    }
    std::string value;
    if (spec->TakesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next word is taken as the value even when it starts with "-".
        value = args[++i];
      } else {
        *error = "option " + a + " needs a value";
        return {};
      }
    } else if (inlineValue) {
      *error = "option --" + spec->Name + " takes no value";
      return {};
    }
    out.values_[spec->Name].push_back(value);
  }
  return out;
}

bool SplitAssignment(const std::string& text, std::string* key, std::string* value) {
  auto eq = text.find('=');
  // Only the first "=" splits: "A=b=c" gives key "A" and value "b=c"; "=x" is refused, and "A="
  // gives an empty value.
  if (eq == std::string::npos || eq == 0) return false;
  *key = text.substr(0, eq);
  *value = text.substr(eq + 1);
  return true;
}

}  // namespace pictaro::cli
