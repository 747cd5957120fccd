#pragma once
// Opens a shared library the first time a codec needs it and finds its
// functions by name. A library that cannot be opened, or lacks a function,
// leaves a reason to report instead of a crash at the first call.
#include <dlfcn.h>

#include <string>

namespace pictaro {

class TLibraryLoader {
 public:
  explicit TLibraryLoader(const char* soname) : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      const char* reason = ::dlerror();
      error_ = reason ? reason : std::string("cannot load ") + soname;
    }
  }

  bool Opened() const { return handle_ != nullptr; }

  // Sets `function` to the library's function `name` (null when missing).
  template <class F>
  void Find(F& function, const char* name) {
    function = handle_ ? reinterpret_cast<F>(::dlsym(handle_, name)) : nullptr;
    if (!function && error_.empty()) error_ = std::string("a function is missing from ") + soname_;
  }

  // Empty while the library and every function asked for were found.
  const std::string& Error() const { return error_; }
  // `table` as found, or, when the library or a function was missing, an
  // empty table whose Error says why: no half-found table is ever used.
  template <class T>
  T Result(T table) const {
    if (!error_.empty()) {
      table = T{};
      table.Error = error_;
    }
    return table;
  }

 private:
  const char* soname_;
  void* handle_;  // kept open for the life of the process
  std::string error_;
};

}  // namespace pictaro
