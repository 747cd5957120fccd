#pragma once
// Enumerated settings held as enum class members of a settings record and
// stored as integers: the settings tables reach such a member through its
// stored number, so the file, `--set` and the help texts keep the numbers
// and names they always had while the code names the values.
#include <type_traits>

namespace pictaro {

// The number a settings file stores for an enumerated value.
template <class E>
requires std::is_enum_v<E>
constexpr int StoredNumber(E value) { return static_cast<int>(value); }

// The value of a stored number, unchecked: the settings tables check the
// number against the list's range before they set it.
template <class E>
requires std::is_enum_v<E>
constexpr E FromStoredNumber(int number) { return static_cast<E>(number); }

// An enumerated member of a `Record`, read and written through its number.
template <class Record>
struct TEnumMemberOf {
  int (*Get)(const Record&);
  void (*Set)(Record&, int);
};

namespace detail {
template <class P>
struct TMemberPointerTraits;
template <class Record, class Value>
struct TMemberPointerTraits<Value Record::*> {
  using TRecord = Record;
  using TValue = Value;
};
}  // namespace detail

// The accessor of an enumerated member, e.g. EnumMember<&TImgSettings::OutOverwrite>()
// or EnumMember<&GallerySettings::PageStyle>().
template <auto Member>
constexpr auto EnumMember() {
  using Traits = detail::TMemberPointerTraits<decltype(Member)>;
  using R = typename Traits::TRecord;
  using E = typename Traits::TValue;
  static_assert(std::is_enum_v<E>);
  return TEnumMemberOf<R>{[](const R& s) { return StoredNumber(s.*Member); },
                          [](R& s, int v) { s.*Member = FromStoredNumber<E>(v); }};
}

}  // namespace pictaro
