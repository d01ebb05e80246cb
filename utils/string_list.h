#pragma once
// The list that carries the release files through an update: entries of the
// form URL, separator, local target, with a largest count. Sorted or not,
// with a duplicates rule and change events; comparison ignores the case of
// the letters A to Z unless CaseSensitive is set.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trevalle {

enum TDuplicates : int { dupIgnore, dupAccept, dupError };

// Raised by Add for a duplicate under dupError, and for operations the
// list's state does not allow.
class StringListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 1-based position of the last occurrence of `sub` wholly within
// `text`, bytes compared; 0 when there is none or either text is empty.
std::size_t LastPos(std::string_view sub, std::string_view text);

class TkxStringList {
 public:
  using TNotifyEvent = std::function<void()>;

  // --- the base list ---
  int Count() const { return static_cast<int>(items_.size()); }
  // Entry `index`; std::out_of_range outside 0..Count()-1.
  const std::string& operator[](int index) const { return items_.at(Checked(index)); }
  const std::vector<std::string>& Strings() const { return items_; }
  void Clear();
  void Delete(int index);
  // Index of the first entry equal to `text` under the list's comparison, -1 when none.
  int IndexOf(std::string_view text) const;

  bool Sorted() const { return sorted_; }
  // Making the list sorted sorts it.
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

  // --- the bounded name/value list ---
  std::string Separator = "=";
  bool SeparatorFromEnd = false;
  std::int32_t MaxCount = 2147483647;

  // Adds `text` unless an equal entry exists (dupIgnore: that entry's index;
  // dupError: StringListError); a full list first drops its first entry
  // silently. Returns the new entry's index, or -1 when MaxCount is 0.
  int Add(std::string_view text);
  // 1-based position of the separator in entry `index`, 0 when it has none.
  std::size_t SeparatorPos(int index) const;
  // The text before the separator (the whole entry when there is none).
  std::string NamePart(int index) const;
  // The text after the separator (empty when there is none).
  std::string ValuePart(int index) const;
  // Replaces the value part; an entry without a separator stays as it is.
  // StringListError on a sorted list, whose order this could break.
  void SetValuePart(int index, std::string_view value);
  // Deletes the first entry without raising the change events.
  void DropFirstSilently();
  // The bytes of the values file: every non-empty value part in list order,
  // each followed by CR LF. Empty when no value part is.
  std::string ValuesFileContent() const;

 private:
  std::size_t Checked(int index) const;
  int Compare(std::string_view a, std::string_view b) const;
  // The sorted list's binary search: whether `text` is there, and the index
  // of the equal entry or of where it belongs.
  bool Find(std::string_view text, int& index) const;
  void Sort();
  void Changing() const;
  void Changed() const;

  std::vector<std::string> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool caseSensitive_ = false;
};

}  // namespace trevalle
