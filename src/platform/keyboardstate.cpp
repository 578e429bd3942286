// The X keyboard state over libxcb.
#include "platform/keyboardstate.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Keysyms of the keys asked about (X11/keysymdef.h).
constexpr std::uint32_t KeySymControlL = 0xffe3;
constexpr std::uint32_t KeySymControlR = 0xffe4;
constexpr std::uint32_t KeySymEscape = 0xff1b;

// xcb replies are malloc'ed.
struct TSXcbFree {
  void operator()(void* AReply) const { std::free(AReply); }
};
template <typename T>
using TSXcbReply = std::unique_ptr<T, TSXcbFree>;

// The keymap is 256 bits in 32 bytes, lowest bit first: keycode 37 is bit 5 of byte 4 (37 / 8 = 4,
// 37 % 8 = 5).
bool KeyIsDown(const xcb_query_keymap_reply_t& AKeymap, std::uint8_t AKeyCode) {
  return (AKeymap.keys[AKeyCode / 8] >> (AKeyCode % 8)) & 1;
}

}  // namespace

TSKeyboardState::TSKeyboardState(const QByteArray& ADisplay) {
  xcb_connection_t* connection = xcb_connect(ADisplay.isEmpty() ? nullptr : ADisplay.constData(), nullptr);
  // xcb_connect returns an object even when it fails, so the error is asked for separately and the
  // failed connection still has to be released. FConnection stays null, and the queries then find
  // no key held.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // X keycodes lie between 8 and 255, so the count is at most 248 and fits the byte the request
  // takes.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  TSXcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)), nullptr));
  if (!mapping) {
    xcb_disconnect(connection);
    return;
  }
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  // Copied, because the keysyms lie inside the reply, which is freed when the constructor returns.
  FKeySyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
  FKeySymsPerCode = mapping->keysyms_per_keycode;
  FMinKeyCode = setup->min_keycode;
  // KeyCodesOf reads the three mapping fields, so they have to be filled before this call.
  FControlKeyCodes = KeyCodesOf(KeySymControlL);
  for (std::uint8_t code : KeyCodesOf(KeySymControlR)) FControlKeyCodes.push_back(code);
  if (FControlKeyCodes.empty()) {
    xcb_disconnect(connection);
    return;
  }
  // Set last: the destructor releases only a connection stored here, and each earlier return has
  // disconnected its own.
  FConnection = connection;
}

TSKeyboardState::~TSKeyboardState() {
  if (FConnection) xcb_disconnect(FConnection);
}

std::vector<std::uint8_t> TSKeyboardState::KeyCodesOf(std::uint32_t AKeySym) const {
  std::vector<std::uint8_t> codes;
  // Keeps the division below from dividing by zero when no mapping was read.
  if (FKeySymsPerCode <= 0) return codes;
  for (std::size_t i = 0; i < FKeySyms.size(); ++i) {
    // The mapping is a flat table, one row per keycode: with 7 keysyms per code and a first code
    // of 8, index 15 belongs to code 8 + 15 / 7 = 10. A keysym in several columns of one row gives
    // its code once.
    const std::uint8_t code = std::uint8_t(FMinKeyCode + int(i) / FKeySymsPerCode);
    if (FKeySyms[i] == AKeySym && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

std::vector<std::uint8_t> TSKeyboardState::HeldKeyCodes(std::uint32_t AFocusWindow) {
  std::vector<std::uint8_t> held;
  if (!FConnection || AFocusWindow == 0) return held;
  // Both questions go out before either answer is awaited: one round trip.
  const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(FConnection);
  const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(FConnection);
  TSXcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(FConnection, focusCookie, nullptr));
  TSXcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(FConnection, keymapCookie, nullptr));
  // A lost reply reads like no key held. The focus must be exactly this window, so keys pressed
  // for another window do not count.
  if (!focus || !keymap || focus->focus != AFocusWindow) return held;
  for (int code = 0; code < 256; ++code)
    if (KeyIsDown(*keymap, std::uint8_t(code))) held.push_back(std::uint8_t(code));
  return held;
}

bool TSKeyboardState::IsCtrlKeyHeld(char ALetter, std::uint32_t AFocusWindow) {
  if (ALetter < 'a' || ALetter > 'z') return false;
  // One snapshot serves both Ctrl and the letter, so the two were down at the same moment.
  const std::vector<std::uint8_t> held = HeldKeyCodes(AFocusWindow);
  const auto down = [&](std::uint8_t ACode) { return std::find(held.begin(), held.end(), ACode) != held.end(); };
  if (std::none_of(FControlKeyCodes.begin(), FControlKeyCodes.end(), down)) return false;
  // The letter's key, whichever case its mapping lists first.
  std::vector<std::uint8_t> letters = KeyCodesOf(std::uint32_t(ALetter));
  // Latin letters have their character codes as keysyms: 'c' (0x63) gives 'C' (0x43) here. A key
  // that lists both cases appears twice, which any_of does not mind.
  for (std::uint8_t code : KeyCodesOf(std::uint32_t(ALetter - 'a' + 'A'))) letters.push_back(code);
  return std::any_of(letters.begin(), letters.end(), down);
}

// Modifiers are not looked at: Esc counts with Ctrl or Shift down too.
bool TSKeyboardState::IsEscapeKeyHeld(std::uint32_t AFocusWindow) {
  const std::vector<std::uint8_t> held = HeldKeyCodes(AFocusWindow);
  const std::vector<std::uint8_t> escape = KeyCodesOf(KeySymEscape);
  return std::any_of(escape.begin(), escape.end(),
                     [&](std::uint8_t ACode) { return std::find(held.begin(), held.end(), ACode) != held.end(); });
}
