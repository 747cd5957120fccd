// pictaro completion bash|zsh|fish: shell completion scripts made from the
// option tables the command parsers use, the preset names and the preset
// and gallery keys with their values.
#include <algorithm>
#include <ostream>
#include <span>

#include "cli/args.h"
#include "cli/commands.h"
#include "core/settings/gallery_settings.h"
#include "core/settings/img_settings.h"
#include "core/settings/presets.h"

namespace pictaro::cli {
namespace {

const char* const kHelp = R"(Usage: pictaro completion bash|zsh|fish

Prints a completion script for the shell: commands, options, preset names,
preset keys and their values (--set ImgFormat=<Tab>), and file names.

  bash:  source <(pictaro completion bash)      (or install it as
         /usr/share/bash-completion/completions/pictaro)
  zsh:   pictaro completion zsh > ~/.zfunc/_pictaro   (a folder in $fpath)
  fish:  pictaro completion fish > ~/.config/fish/completions/pictaro.fish

The installed package puts all three in the standard places. With --quiet
nothing is printed (the exit status says whether the shell is known).
)";

// Joins with single spaces, e.g. {"show","set"} gives "show set"; an empty list gives "".
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// One name per slot, in SlotTable order; these are the words offered after --preset and after
// "preset show" or "preset set".
std::vector<std::string> PresetNames() {
  std::vector<std::string> out;
  for (const auto& s : SlotTable()) out.push_back(s.CliName);
  return out;
}

// The listed names of a preset key's values (not aliases).
std::vector<std::string> ValueNames(const TSettingField& f) {
  std::vector<std::string> out;
  for (const TValueName& n : f.Names)
    if (n.Meaning) out.push_back(n.Name);
  // A bool member replaces any listed names with just 0 and 1.
  if (std::holds_alternative<bool TImgSettings::*>(f.Member)) out = {"0", "1"};
  return out;
}

// The same for a gallery key.
std::vector<std::string> ValueNames(const TGalleryField& f) {
  std::vector<std::string> out;
  for (const TValueName& n : f.Names)
    if (n.Meaning) out.push_back(n.Name);
  if (f.What == TGalleryField::kBool) out = {"0", "1"};
  // A colour-or-none key offers only "none"; any colour has to be typed.
  if (f.What == TGalleryField::kColorOrNone) out = {"none"};
  return out;
}

// "KEY=VALUE" for every named value, "KEY=" for keys without names.
template <class Field>
std::vector<std::string> KeyValues(std::span<const Field> fields) {
  std::vector<std::string> out;
  for (const Field& f : fields) {
    auto values = ValueNames(f);
    // A key with no value names still appears once as "KEY=", so the key itself can be completed;
    // a bool key Foo gives "Foo=0" and "Foo=1".
    if (values.empty()) out.push_back(std::string(f.Key) + "=");
    for (const auto& v : values) out.push_back(std::string(f.Key) + "=" + v);
  }
  return out;
}

// A shell function that prints the value names of a key: `case` over the keys.
template <class Field>
void ValuesFunction(std::ostream& out, const char* name, std::span<const Field> fields) {
  out << name << "() {\n"
      << "  case \"$1\" in\n";
  for (const Field& f : fields)
    if (auto v = ValueNames(f); !v.empty()) out << "    " << f.Key << ") echo \"" << Join(v) << "\" ;;\n";
  out << "  esac\n"
         "}\n";
}

std::vector<std::string> PresetKeys() {
  std::vector<std::string> out;
  for (const TSettingField& f : ImgSettingFields()) out.push_back(std::string(f.Key) + "=");
  return out;
}

std::vector<std::string> GalleryKeys() {
  std::vector<std::string> out;
  for (const TGalleryField& f : GalleryFields()) out.push_back(std::string(f.Key) + "=");
  return out;
}

// The words an option's value is completed from: a fixed list, "" for free
// text, "@dir" for a folder, "@file" for a file, "@key" / "@gallerykey" for
// KEY=VALUE.
std::string ValueKind(const std::string& command, const std::string& option) {
  // Each shell generator tests the "@" markers first and treats any other non-empty result as a
  // word list; e.g. --set under gallery gives "@gallerykey", under convert "@key".
  if (option == "preset") return Join(PresetNames());
  if (option == "set") return command == "gallery" ? "@gallerykey" : "@key";
  if (option == "out") return command == "image" ? "@file" : "@dir";
  if (option == "format" || option == "overwrite" || option == "color-profile") {
    // The three options map to the preset keys whose value names they accept.
    const TSettingField* f = FindImgSettingField(option == "format"      ? "ImgFormat"
                                                 : option == "overwrite" ? "OutOverwrite"
                                                                         : "ColorProfile");
    return Join(ValueNames(*f));
  }
  if (option == "colors" && command == "convert") return "24bit 256 16 2";
  if (option == "filter" && command == "convert") {
    std::vector<std::string> names;
    for (const char* n : ImgFilterNames()) names.push_back(n);
    return Join(names);
  }
  if (option == "size") return "original";
  if (option == "key-file" || option == "watermark") return "@file";
  // Empty means free text: bash offers nothing, zsh gets a blank action, fish still offers files.
  return "";
}

std::vector<std::string> Actions(const std::string& command) {
  // Actions are the first word after the command: bash offers them while nwords is 0, zsh as
  // positional 1, and fish until one of them is seen.
  if (command == "preset") return {"show", "set", "reset"};
  if (command == "profile") return {"list", "show", "add", "edit", "remove", "trust"};
  if (command == "firewall") return {"list", "show", "add", "edit", "remove"};
  if (command == "completion") return {"bash", "zsh", "fish"};
  return {};
}

// A command without an option table gets an empty list, so bash offers only --help for it.
std::vector<OptionSpec> OptionsOf(const Command& c) { return c.Options ? c.Options() : std::vector<OptionSpec>{}; }

void Bash(std::ostream& out) {
  out << "# bash completion for pictaro (made by 'pictaro completion bash')\n";
  ValuesFunction(out, "_pictaro_values", ImgSettingFields());
  ValuesFunction(out, "_pictaro_gallery_values", GalleryFields());
  // The generated function first walks the words before the cursor: the first one not starting
  // with "-" is the command, and each later one adds to nwords, which picks the action, preset
  // name or key stage below. For "--set ImgFormat=jp" bash sees "ImgFormat", "=", "jp", so cur is
  // "jp" and the key is two words back; right after "=" cur is "=" itself and the key is prev.
  out << "_pictaro() {\n"
         "  local cur prev cmd i key nwords\n"
         "  COMPREPLY=()\n"
         "  cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
         "  prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
         "  cmd=\"\"\n"
         "  nwords=0\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case \"${COMP_WORDS[i]}\" in\n"
         "      -*) ;;\n"
         "      *) if [[ -z \"$cmd\" ]]; then cmd=\"${COMP_WORDS[i]}\"; else nwords=$((nwords + 1)); fi ;;\n"
         "    esac\n"
         "  done\n"
         "  # KEY=VALUE: bash splits the word at \"=\".\n"
         "  if [[ \"$cur\" == \"=\" ]]; then key=\"$prev\"; cur=\"\";\n"
         "  elif [[ \"$prev\" == \"=\" && COMP_CWORD -ge 2 ]]; then key=\"${COMP_WORDS[COMP_CWORD-2]}\"; fi\n"
         "  if [[ -n \"$key\" && \"$cmd\" == gallery ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$(_pictaro_gallery_values \"$key\")\" -- \"$cur\"))\n"
         "    return\n"
         "  elif [[ -n \"$key\" ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$(_pictaro_values \"$key\")\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  if [[ -z \"$cmd\" ]]; then\n"
         "    if [[ \"$cur\" == -* ]]; then COMPREPLY=($(compgen -W \"--help --version\" -- \"$cur\"));\n"
         "    else COMPREPLY=($(compgen -W \"";
  // Until a command is seen, a dash word completes the global flags and anything else the command
  // names, with file names allowed too through compopt -o default.
  std::vector<std::string> names;
  for (const Command& c : Commands()) names.push_back(c.Name);
  out << Join(names) << "\" -- \"$cur\")); compopt -o default 2>/dev/null; fi\n"
         "    return\n"
         "  fi\n"
         "  case \"$cmd\" in\n";
  // One case arm per command: a case over the previous word completes the value of a value-taking
  // option, and only when no pattern matches do the dash, action and preset stages run.
  for (const Command& c : Commands()) {
    out << "    " << c.Name << ")\n"
        << "      case \"$prev\" in\n";
    std::vector<std::string> flags{"--help"};
    for (const OptionSpec& o : OptionsOf(c)) {
      flags.push_back("--" + o.Name);
      if (!o.TakesValue) continue;
      // Both spellings share one pattern, e.g. "--out|-o)".
      std::string pattern = "--" + o.Name + (o.Short ? std::string("|-") + o.Short : "");
      std::string kind = ValueKind(c.Name, o.Name);
      out << "        " << pattern << ") ";
      // nospace keeps the cursor right after "KEY=" so the value can follow; that value is then
      // completed by the "=" handling at the top.
      if (kind == "@key" || kind == "@gallerykey")
        out << "COMPREPLY=($(compgen -W \"" << Join(kind == "@key" ? PresetKeys() : GalleryKeys())
            << "\" -- \"$cur\")); compopt -o nospace 2>/dev/null; return ;;\n";
      else if (kind == "@dir") out << "COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
      else if (kind == "@file") out << "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
      else if (!kind.empty()) out << "COMPREPLY=($(compgen -W \"" << kind << "\" -- \"$cur\")); return ;;\n";
      else out << "return ;;\n";
    }
    // Dash words complete from the long names and --help only; short aliases are never offered.
    out << "      esac\n"
        << "      if [[ \"$cur\" == -* ]]; then COMPREPLY=($(compgen -W \"" << Join(flags)
        << "\" -- \"$cur\")); return; fi\n";
    if (auto actions = Actions(c.Name); !actions.empty())
      out << "      if ((nwords == 0)); then COMPREPLY=($(compgen -W \"" << Join(actions)
          << "\" -- \"$cur\")); return; fi\n";
    // preset goes action, preset name, then any number of KEY= words; the action is counted in
    // nwords, so the name comes at 1.
    if (std::string(c.Name) == "preset")
      out << "      if ((nwords == 1)); then COMPREPLY=($(compgen -W \"" << Join(PresetNames())
          << "\" -- \"$cur\")); return; fi\n"
          << "      if ((nwords >= 2)); then COMPREPLY=($(compgen -W \"" << Join(PresetKeys())
          << "\" -- \"$cur\")); compopt -o nospace 2>/dev/null; return; fi\n";
    // completion takes no file names, so its arm returns before the file fallback after esac.
    if (std::string(c.Name) == "completion") out << "      return\n";
    out << "      ;;\n";
  }
  // Any command arm that did not return ends here, completing file names.
  out << "  esac\n"
         "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -F _pictaro -o bashdefault -o default pictaro\n";
}

// zsh's quoting: inside '...' a ' is written '\''.
std::string ZshQuote(const std::string& s) {
  // E.g. it's becomes it'\''s, which is right only inside the single quotes the callers put round
  // it.
  std::string out;
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out;
}

// The keys of a field table without "=" (zsh adds it as the suffix).
template <class Field>
std::string KeyNames(std::span<const Field> fields) {
  // E.g. keys A and B give "A B".
  std::string out;
  for (const Field& f : fields) out += std::string(out.empty() ? "" : " ") + f.Key;
  return out;
}

void Zsh(std::ostream& out) {
  out << "#compdef pictaro\n"
         "# zsh completion for pictaro (made by 'pictaro completion zsh')\n";
  // The same value functions as for bash, reached by _pictaro_keyvalue through its first argument.
  ValuesFunction(out, "_pictaro_values", ImgSettingFields());
  ValuesFunction(out, "_pictaro_gallery_values", GalleryFields());
  // KEY=VALUE: the keys with "=" after them, then the named values of the
  // key before the "=". $1 is the function that knows the values.
  out << "_pictaro_keyvalue() {\n"
         "  local values_of=$1; shift\n"
         "  if compset -P '*='; then\n"
         "    local key=${${IPREFIX%=}##*=}\n"
         "    local -a values\n"
         "    values=(${=\"$($values_of $key)\"})\n"
         "    compadd -a values\n"
         "  else\n"
         "    compadd -S '=' -- \"$@\"\n"
         "  fi\n"
         "}\n"
         "_pictaro() {\n"
         "  local -a commands\n"
         "  commands=(\n";
  // Each entry is "name:summary" inside single quotes, so the summary goes through ZshQuote.
  for (const Command& c : Commands()) out << "    '" << c.Name << ":" << ZshQuote(c.Summary) << "'\n";
  // After "shift words" the command name is word 1, so _arguments' positional 1 is the word after
  // it.
  out << "  )\n"
         "  if (( CURRENT == 2 )); then\n"
         "    _describe 'command' commands\n"
         "    _files\n"
         "    return\n"
         "  fi\n"
         "  local cmd=$words[2]\n"
         "  shift words; (( CURRENT-- ))\n"
         "  case $cmd in\n";
  for (const Command& c : Commands()) {
    // -s lets single-letter options be stacked.
    out << "    " << c.Name << ")\n      _arguments -s";
    for (const OptionSpec& o : OptionsOf(c)) {
      // "*": may be given again (--set).
      std::string spec = (o.Name == "set" ? "*--" : "--") + o.Name;
      // The spec becomes "--name:message:action", e.g. "--out:out:_files -/" for convert or
      // "*--set:set:{_pictaro_keyvalue _pictaro_values K1 K2}"; a flag stays "--name".
      if (o.TakesValue) {
        std::string kind = ValueKind(c.Name, o.Name);
        // In braces: _arguments runs it as it is, without adding
        // compadd options before its arguments.
        std::string action = kind == "@key" ? "{_pictaro_keyvalue _pictaro_values " + KeyNames(ImgSettingFields()) + "}"
                             : kind == "@gallerykey"
                                 ? "{_pictaro_keyvalue _pictaro_gallery_values " + KeyNames(GalleryFields()) + "}"
                             : kind == "@dir"  ? "_files -/"
                             : kind == "@file" ? "_files"
                             : kind.empty()    ? " "
                                               : "(" + kind + ")";
        spec += ":" + o.Name + ":" + action;
      }
      // Each spec is one single-quoted shell word on its own continued line.
      out << " \\\n        '" << ZshQuote(spec) << "'";
    }
    auto actions = Actions(c.Name);
    if (!actions.empty()) out << " \\\n        '1:action:(" << Join(actions) << ")'";
    // preset takes its name as positional 2 and keys for every later word; completion takes
    // nothing beyond its action; every other command takes file names.
    if (std::string(c.Name) == "preset")
      out << " \\\n        '2:preset:(" << Join(PresetNames()) << ")'"
          << " \\\n        '*:key:{_pictaro_keyvalue _pictaro_values " << KeyNames(ImgSettingFields()) << "}'";
    else if (std::string(c.Name) != "completion") out << " \\\n        '*:file:_files'";
    out << "\n      ;;\n";
  }
  // Autoloaded from $fpath the file is the function's body; sourced, it
  // registers the function.
  out << "  esac\n"
         "}\n"
         "if [[ \"${funcstack[1]}\" == _pictaro ]]; then _pictaro \"$@\"; else compdef _pictaro pictaro; fi\n";
}

std::string FishQuote(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
  return out + "'";
}

void Fish(std::ostream& out) {
  // -f turns file completion off for every word; the lines with -F below turn it back on where
  // files belong.
  out << "# fish completion for pictaro (made by 'pictaro completion fish')\n"
         "complete -c pictaro -f\n";
  std::vector<std::string> names;
  for (const Command& c : Commands()) names.push_back(c.Name);
  // Command names are offered only until one of them has been typed.
  for (const Command& c : Commands())
    out << "complete -c pictaro -n " << FishQuote("not __fish_seen_subcommand_from " + Join(names)) << " -a "
        << c.Name << " -d " << FishQuote(c.Summary) << "\n";
  out << "complete -c pictaro -n " << FishQuote("not __fish_seen_subcommand_from " + Join(names))
      << " -F\n";
  // Built once, for the --set values of every non-gallery command and the keys after "preset set
  // NAME".
  const std::vector<std::string> keyValues = KeyValues(ImgSettingFields());
  for (const Command& c : Commands()) {
    // True once this command's name is on the line.
    const std::string when = FishQuote("__fish_seen_subcommand_from " + std::string(c.Name));
    for (const OptionSpec& o : OptionsOf(c)) {
      out << "complete -c pictaro -n " << when << " -l " << o.Name;
      if (o.Short) out << " -s " << o.Short;
      if (o.TakesValue) {
        std::string kind = ValueKind(c.Name, o.Name);
        // -x needs an argument and offers no files; -r -F needs one and offers files, as for --out
        // and free-text values.
        if (kind == "@key") out << " -x -a " << FishQuote(Join(keyValues));
        else if (kind == "@gallerykey") out << " -x -a " << FishQuote(Join(KeyValues(GalleryFields())));
        else if (kind == "@dir" || kind == "@file" || kind.empty()) out << " -r -F";
        else out << " -x -a " << FishQuote(kind);
      }
      out << "\n";
    }
    // The action first, then (preset) the preset's name, then its keys.
    const std::string name = c.Name;
    if (auto actions = Actions(name); !actions.empty())
      out << "complete -c pictaro -n "
          << FishQuote("__fish_seen_subcommand_from " + name + "; and not __fish_seen_subcommand_from " + Join(actions))
          << " -a " << FishQuote(Join(actions)) << "\n";
    // The preset name follows show or set until one is given (reset gets none); after set and a
    // name come the KEY=VALUE words.
    if (name == "preset") {
      out << "complete -c pictaro -n "
          << FishQuote(
                 "__fish_seen_subcommand_from preset; and __fish_seen_subcommand_from show set; and not "
                 "__fish_seen_subcommand_from " +
                 Join(PresetNames()))
          << " -a " << FishQuote(Join(PresetNames())) << "\n";
      out << "complete -c pictaro -n "
          << FishQuote(
                 "__fish_seen_subcommand_from preset; and __fish_seen_subcommand_from set; and "
                 "__fish_seen_subcommand_from " +
                 Join(PresetNames()))
          << " -a " << FishQuote(Join(keyValues)) << "\n";
    }
    // The action-driven commands and completion take no file arguments; every other command does.
    if (name != "completion" && name != "preset" && name != "profile" && name != "firewall")
      out << "complete -c pictaro -n " << when << " -F\n";
  }
}

}  // namespace

std::vector<OptionSpec> CompletionOptionSpecs() { return {{"quiet", 'q', false}}; }

int CmdCompletion(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  if (auto end = StartCommand(args, CompletionOptionSpecs(), ctx, "completion", kHelp, a)) return *end;
  // Exactly one shell name; none or two is a usage error.
  if (a.Positional().size() != 1) return UsageError(ctx, "completion", "name one shell: bash, zsh or fish");
  const std::string& shell = a.Positional()[0];
  if (shell == "bash") Bash(ctx.Out);
  else if (shell == "zsh") Zsh(ctx.Out);
  else if (shell == "fish") Fish(ctx.Out);
  else return UsageError(ctx, "completion", "unknown shell \"" + shell + "\" (bash, zsh or fish)");
  return kExitOk;
}

}  // namespace pictaro::cli
