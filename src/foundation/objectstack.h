// TSObjectStack, a stack of objects (not owned) that can also be read by position.
#pragma once

#include <stdexcept>
#include <vector>

class TSObject;

class TSObjectStack {
 public:
  void Push(TSObject* AObject) { FItems.push_back(AObject); }
  // nullptr when empty.
  TSObject* Pop() {
    if (FItems.empty()) return nullptr;
    TSObject* top = FItems.back();
    FItems.pop_back();
    return top;
  }
  TSObject* Peek() const { return FItems.empty() ? nullptr : FItems.back(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  bool AtLeast(int ACount) const { return Count() >= ACount; }
  // Position 0 is the first pushed; raises std::out_of_range outside the stack.
  TSObject* GetObject(int AIndex) const { return FItems.at(static_cast<std::size_t>(AIndex)); }

 private:
  std::vector<TSObject*> FItems;
};
