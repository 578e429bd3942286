// Enumerations whose value names are part of the file formats, and sets over them.
//
// TS_ENUM(TSSortOrder, soAscending, soDescending, soNone) declares the scoped
// enumeration and its name table from one list, so that the names written into
// files cannot drift from the values. A value may carry an explicit ordinal
// (vrGenericError = 5); the next one then counts on from it, as in C++.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <initializer_list>
#include <type_traits>
#include <string_view>

namespace ulmaro::detail {

struct EnumEntry {
  std::string_view Name;
  int Value = 0;
};

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

constexpr std::size_t CountItems(std::string_view list) {
  std::size_t n = 1;
  for (char c : list)
    if (c == ',') ++n;
  return n;
}

constexpr int ParseInt(std::string_view s) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return negative ? -v : v;
}

// Parses the stringised declaration list ("a, b = 4, c") at compile time.
template <std::size_t N>
constexpr std::array<EnumEntry, N> ParseEnumList(std::string_view list) {
  std::array<EnumEntry, N> entries{};
  int next = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    const std::size_t equals = item.find('=');
    if (equals != std::string_view::npos) {
      next = ParseInt(item.substr(equals + 1));
      item = item.substr(0, equals);
    }
    entries[i] = {Trim(item), next++};
  }
  return entries;
}

template <std::size_t N>
constexpr int MaxValue(const std::array<EnumEntry, N>& entries) {
  int m = 0;
  for (const auto& e : entries)
    if (e.Value > m) m = e.Value;
  return m;
}

bool NameEquals(std::string_view name, QStringView text);

}  // namespace ulmaro::detail

// The table of an enumeration is found by argument-dependent lookup of
// TSEnumTable(E{}), which TS_ENUM declares next to the enumeration.
#define TS_ENUM(Type, ...)                                                                    \
  enum class Type : int { __VA_ARGS__ };                                                      \
  inline constexpr auto TSEnumTable(Type) {                                                   \
    constexpr std::string_view list = #__VA_ARGS__;                                           \
    return ::ulmaro::detail::ParseEnumList<::ulmaro::detail::CountItems(list)>(list);         \
  }

template <typename E>
concept TSEnumeration = std::is_enum_v<E> && requires { TSEnumTable(E{}); };

template <TSEnumeration E>
inline constexpr auto TSEnumEntries = TSEnumTable(E{});

// Number of declared values.
template <TSEnumeration E>
constexpr std::size_t EnumCount() { return TSEnumEntries<E>.size(); }

// The values in declaration order (for loops over every value).
template <TSEnumeration E>
constexpr std::array<E, EnumCount<E>()> EnumValues() {
  std::array<E, EnumCount<E>()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(TSEnumEntries<E>[i].Value);
  return values;
}

template <TSEnumeration E>
constexpr int Ord(E value) { return static_cast<int>(value); }

// The value's name as written into files; empty for a value that was never declared.
template <TSEnumeration E>
constexpr std::string_view EnumNameView(E value) {
  for (const auto& e : TSEnumEntries<E>)
    if (e.Value == Ord(value)) return e.Name;
  return {};
}

template <TSEnumeration E>
QString EnumName(E value) {
  const std::string_view n = EnumNameView(value);
  return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

// The value of a name, compared exactly; nothing for a name this build does not know.
template <TSEnumeration E>
std::optional<E> EnumFromName(QStringView name) {
  for (const auto& e : TSEnumEntries<E>)
    if (ulmaro::detail::NameEquals(e.Name, name)) return static_cast<E>(e.Value);
  return std::nullopt;
}

// True when the integer is the ordinal of a declared value (for ordinals read from bytes).
template <TSEnumeration E>
constexpr bool IsEnumValue(int ordinal) {
  for (const auto& e : TSEnumEntries<E>)
    if (e.Value == ordinal) return true;
  return false;
}

// A set of enumeration values; bit n stands for the value whose ordinal is n.
template <TSEnumeration E>
class TSSet {
 public:
  static constexpr std::size_t BitCount = static_cast<std::size_t>(ulmaro::detail::MaxValue(TSEnumEntries<E>)) + 1;

  constexpr TSSet() = default;
  TSSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  bool Contains(E value) const { return FBits.test(Index(value)); }
  TSSet& Include(E value) { FBits.set(Index(value)); return *this; }
  TSSet& Exclude(E value) { FBits.reset(Index(value)); return *this; }
  void Set(E value, bool on) { FBits.set(Index(value), on); }
  void Clear() { FBits.reset(); }
  bool IsEmpty() const { return FBits.none(); }
  std::size_t Count() const { return FBits.count(); }

  // The members in ascending order of ordinal, the order in which files list them.
  template <typename F>
  void ForEach(F&& f) const {
    for (E v : EnumValues<E>())
      if (Contains(v)) f(v);
  }

  TSSet operator|(const TSSet& o) const { TSSet r; r.FBits = FBits | o.FBits; return r; }
  TSSet operator&(const TSSet& o) const { TSSet r; r.FBits = FBits & o.FBits; return r; }
  TSSet operator-(const TSSet& o) const { TSSet r; r.FBits = FBits & ~o.FBits; return r; }
  TSSet& operator|=(const TSSet& o) { FBits |= o.FBits; return *this; }
  TSSet& operator-=(const TSSet& o) { FBits &= ~o.FBits; return *this; }
  bool operator==(const TSSet& o) const = default;

  // The bits as an integer, for sets that fit in 64 bits (bit n = ordinal n).
  quint64 ToBits() const requires(BitCount <= 64) { return FBits.to_ullong(); }
  static TSSet FromBits(quint64 bits) requires(BitCount <= 64) {
    TSSet r;
    r.FBits = std::bitset<BitCount>(bits);
    return r;
  }

 private:
  static std::size_t Index(E value) { return static_cast<std::size_t>(Ord(value)); }
  std::bitset<BitCount> FBits;
};
