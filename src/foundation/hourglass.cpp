// The wait-cursor counter and hook.
#include "foundation/hourglass.h"

namespace {

// The wait cursor has two independent sources, the nesting count and the hook, and ending one
// leaves it on while the other lasts.
TSCursorUI* CursorUI = nullptr;
int Count = 0;
bool HookInstalled = false;

void Show(bool AWait) {
  if (CursorUI) CursorUI->SetWaitCursor(AWait);
}

}  // namespace

void SetCursorUI(TSCursorUI* AUI) { CursorUI = AUI; }

void BeginHourGlass() {
  if (Count == 0) Show(true);
  ++Count;
}

bool EndHourGlass() {
  // A surplus call leaves the count at 0, so later waits still balance.
  if (Count > 0) --Count;
  if (Count != 0) return false;
  Show(HookInstalled);
  return true;
}

int HourGlassCount() { return Count; }

void InstallHourglassHook() {
  if (HookInstalled) return;
  HookInstalled = true;
  Show(true);
}

bool RemoveHourglassHook() {
  if (!HookInstalled) return false;
  HookInstalled = false;
  Show(Count > 0);
  return true;
}

bool HourglassHookInstalled() { return HookInstalled; }
