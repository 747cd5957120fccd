#include "gui/open_with_list.h"

// GLib before anything else: its headers use names that Qt defines as macros.
#include <gio/gio.h>
#include <gio/gdesktopappinfo.h>

#include <algorithm>

namespace pictaro::gui {
namespace {

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

std::string IconNameOf(GAppInfo* app) {
  GIcon* icon = g_app_info_get_icon(app);  // owned by the app info
  if (!icon) return {};
  if (G_IS_THEMED_ICON(icon)) {
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    return names && names[0] ? std::string(names[0]) : std::string();
  }
  if (G_IS_FILE_ICON(icon)) {
    gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
    std::string out = Str(path);
    g_free(path);
    return out;
  }
  return {};
}

TProgram ProgramOf(GAppInfo* app) {
  TProgram p;
  p.RegisteredName = Str(g_app_info_get_id(app));
  p.DisplayName = Str(g_app_info_get_display_name(app));
  p.CommandLine = Str(g_app_info_get_commandline(app));
  std::string exe = Str(g_app_info_get_executable(app));
  gchar* found = exe.empty() ? nullptr : g_find_program_in_path(exe.c_str());
  p.Exists = found != nullptr;
  p.Executable = found ? std::string(found) : exe;
  g_free(found);
  p.IconName = IconNameOf(app);
  if (!p.Exists) p.DisplayName = "File Not Found";
  return p;
}

void Append(GList* apps, std::vector<TProgram>& out) {
  for (GList* l = apps; l; l = l->next) {
    TProgram p = ProgramOf(G_APP_INFO(l->data));
    bool known = std::any_of(out.begin(), out.end(),
                             [&p](const TProgram& q) { return q.RegisteredName == p.RegisteredName; });
    if (!known) out.push_back(std::move(p));
  }
  g_list_free_full(apps, g_object_unref);
}

}  // namespace

void TOpenWithList::Build(const std::string& file) {
  file_ = file;
  programs_.clear();
  gboolean uncertain = FALSE;
  // By name only: opening the file could block (a fifo, a slow mount).
  gchar* type = g_content_type_guess(file.c_str(), nullptr, 0, &uncertain);
  contentType_ = Str(type);
  g_free(type);
  if (contentType_.empty()) return;
  // Programs registered for the type itself, the last used first, then
  // those that take it as a more general type.
  Append(g_app_info_get_recommended_for_type(contentType_.c_str()), programs_);
  Append(g_app_info_get_fallback_for_type(contentType_.c_str()), programs_);
  if (DontShowBadPrograms)
    programs_.erase(std::remove_if(programs_.begin(), programs_.end(), [](const TProgram& p) { return !p.Exists; }),
                    programs_.end());
}

void TOpenWithList::MarkUsed(const TProgram& program) const {
  if (contentType_.empty() || program.RegisteredName.empty()) return;
  GDesktopAppInfo* app = g_desktop_app_info_new(program.RegisteredName.c_str());
  if (!app) return;
  // Only the order of the list depends on it: a failure to record it is harmless.
  g_app_info_set_as_last_used_for_type(G_APP_INFO(app), contentType_.c_str(), nullptr);
  g_object_unref(app);
}

}  // namespace pictaro::gui
