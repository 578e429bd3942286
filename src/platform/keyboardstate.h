// The keyboard as the X server sees it, read on a display connection of its own: any
// thread can ask which keys are held while the GUI thread is busy and delivers no key
// events (the connection is thread-safe). Without an X display every key reads as not
// held.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

class TSKeyboardState {
 public:
  // Connects to the display ADisplay names (the DISPLAY variable when empty) and reads its
  // keyboard mapping once.
  explicit TSKeyboardState(const QByteArray& ADisplay = {});
  ~TSKeyboardState();
  TSKeyboardState(const TSKeyboardState&) = delete;
  TSKeyboardState& operator=(const TSKeyboardState&) = delete;

  // A display answered and its keyboard has Ctrl keys.
  bool IsAvailable() const { return FConnection != nullptr; }
  // Ctrl (left or right) and the letter key ALetter ('a' to 'z') are held while the input
  // focus is on the window AFocusWindow; false for window 0 (none of ours in front).
  bool IsCtrlKeyHeld(char ALetter, std::uint32_t AFocusWindow);
  // Esc is held while the input focus is on the window AFocusWindow; false for window 0.
  bool IsEscapeKeyHeld(std::uint32_t AFocusWindow);

 private:
  // The keycodes that produce AKeySym in any column of the mapping.
  std::vector<std::uint8_t> KeyCodesOf(std::uint32_t AKeySym) const;
  // The keys held now, when the input focus is on AFocusWindow; empty otherwise.
  std::vector<std::uint8_t> HeldKeyCodes(std::uint32_t AFocusWindow);

  xcb_connection_t* FConnection = nullptr;
  // The keyboard mapping: FKeySymsPerCode keysyms per keycode from FMinKeyCode on.
  std::vector<std::uint32_t> FKeySyms;
  int FKeySymsPerCode = 0;
  int FMinKeyCode = 0;
  std::vector<std::uint8_t> FControlKeyCodes;
};
