// Underway: marks an operation under way on an object for a scope. An
// operation that calls out (to a script hook, a host callback) may be
// started again on the same object from there: it checks the object's flag
// first and returns at once while it is set, so each thing is done once
// (a model's Free hook that frees its own model, or the world that holds
// it, frees each of them once).
#pragma once

namespace engine {

class Underway {
 public:
  explicit Underway(int& flag) : flag_(flag) { flag_ = 1; }
  ~Underway() { flag_ = 0; }
  Underway(const Underway&) = delete;
  Underway& operator=(const Underway&) = delete;

 private:
  int& flag_;
};

}  // namespace engine
