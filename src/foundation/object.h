// The root of every object that lists hold and own.
#pragma once

// Lists hold their items through this root so that an owning list can free any of
// them through the right destructor.
class TSObject {
 public:
  TSObject() = default;
  TSObject(const TSObject&) = delete;
  TSObject& operator=(const TSObject&) = delete;
  virtual ~TSObject() = default;
};
