// Entry points of an outside library bound by name at run time. Each entry of
// a FunctionTable is a typed function pointer that starts out bound to a stub
// raising "Attempt to call uninitialized function pointer"; binding replaces
// it with the library's function of that name and leaves the stub where the
// library lacks the name. Resetting puts every stub back (after the library
// is unloaded, so no pointer into it survives).
//
//   LPALGENSOURCES alGenSources;
//   table.Add("alGenSources", alGenSources);
//   table.BindLibrary(dlopen("libopenal.so.1", RTLD_NOW));
#pragma once

#include <cstddef>
#include <vector>

namespace engine::bound {

// Raises the engine error "Attempt to call uninitialized function pointer".
[[noreturn]] void RaiseUninitialized();

// The raising stub for a function type.
template <class F>
struct Stub;
template <class R, class... A>
struct Stub<R(A...)> {
  static R Call(A...) { RaiseUninitialized(); }
};

// True when `fn` is still the stub of its type.
template <class F>
bool IsStub(F* fn) {
  return fn == &Stub<F>::Call;
}

class FunctionTable {
 public:
  // Finds a name in a library; null when it has none.
  using Lookup = void* (*)(void* context, const char* name);

  // Adds an entry. `slot` is set to the stub now and by Reset, and to the
  // library's function by Bind. The name must stay valid (a literal).
  template <class F>
  void Add(const char* name, F*& slot) {
    slot = &Stub<F>::Call;
    entries_.push_back({name, &slot, &Assign<F>});
  }

  // Looks every entry up in the order added; returns how many were found.
  int Bind(Lookup lookup, void* context);
  // Bind through dlsym on a handle of dlopen.
  int BindLibrary(void* handle);
  // Every entry back to its stub.
  void Reset();

  std::size_t Size() const { return entries_.size(); }
  // The names the last Bind did not find, in order.
  const std::vector<const char*>& Missing() const { return missing_; }

 private:
  template <class F>
  static void Assign(void* slot, void* fn) {
    *static_cast<F**>(slot) = fn ? reinterpret_cast<F*>(fn) : &Stub<F>::Call;
  }
  struct Entry {
    const char* name;
    void* slot;
    void (*assign)(void* slot, void* fn);
  };
  std::vector<Entry> entries_;
  std::vector<const char*> missing_;
};

}  // namespace engine::bound
