#include "utils/string_list.h"

#include <algorithm>


namespace trevalle {

std::size_t LastPos(std::string_view sub, std::string_view text) {
  if (sub.empty() || text.empty()) return 0;
  const std::size_t at = text.rfind(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t TkxStringList::Checked(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return static_cast<std::size_t>(index);
}

void TkxStringList::Changing() const {
  if (OnChanging) OnChanging();
}

void TkxStringList::Changed() const {
  if (OnChange) OnChange();
}

int TkxStringList::Compare(std::string_view a, std::string_view b) const {
  if (caseSensitive_) {
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
  }
  const auto lower = [](char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = lower(a[i]);
    const unsigned char y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

void TkxStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TkxStringList::Delete(int index) {
  const std::size_t at = Checked(index);
  Changing();
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  Changed();
}

int TkxStringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (Compare(items_[static_cast<std::size_t>(i)], text) == 0) return i;
  }
  return -1;
}

bool TkxStringList::Find(std::string_view text, int& index) const {
  // The first entry not ordered before `text`.
  const auto at = std::lower_bound(items_.begin(), items_.end(), text,
                                   [this](const std::string& item, std::string_view t) {
                                     return Compare(item, t) < 0;
                                   });
  index = static_cast<int>(at - items_.begin());
  return at != items_.end() && Compare(*at, text) == 0;
}

void TkxStringList::Sort() {
  if (items_.size() < 2) return;
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  Changed();
}

void TkxStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

void TkxStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive_ == caseSensitive) return;
  caseSensitive_ = caseSensitive;
  if (sorted_) Sort();
}

int TkxStringList::Add(std::string_view text) {
  if (MaxCount == 0) return -1;
  int position = Count();
  const int equal = sorted_ ? (Find(text, position) ? position : -1) : IndexOf(text);
  if (equal >= 0) {
    if (duplicates_ == dupIgnore) return equal;
    if (duplicates_ == dupError) throw StringListError("String list does not allow duplicates");
  }
  if (Count() >= MaxCount) {
    DropFirstSilently();
    if (position > 0) --position;
  }
  if (!sorted_) position = Count();
  Changing();
  items_.insert(items_.begin() + position, std::string(text));
  Changed();
  return position;
}

void TkxStringList::DropFirstSilently() {
  if (items_.empty()) return;
  items_.erase(items_.begin());
}

std::size_t TkxStringList::SeparatorPos(int index) const {
  const std::string& entry = items_.at(Checked(index));
  if (SeparatorFromEnd) return LastPos(Separator, entry);
  if (Separator.empty()) return 0;
  const std::size_t at = entry.find(Separator);
  return at == std::string::npos ? 0 : at + 1;
}

std::string TkxStringList::NamePart(int index) const {
  const std::size_t pos = SeparatorPos(index);
  const std::string& entry = (*this)[index];
  return pos == 0 ? entry : entry.substr(0, pos - 1);
}

std::string TkxStringList::ValuePart(int index) const {
  const std::size_t pos = SeparatorPos(index);
  if (pos == 0) return {};
  return (*this)[index].substr(pos - 1 + Separator.size());
}

void TkxStringList::SetValuePart(int index, std::string_view value) {
  if (SeparatorPos(index) == 0) return;
  if (sorted_) throw StringListError("Operation not allowed on sorted list");
  std::string entry = NamePart(index) + Separator + std::string(value);
  Changing();
  items_[static_cast<std::size_t>(index)] = std::move(entry);
  Changed();
}

std::string TkxStringList::ValuesFileContent() const {
  std::string content;
  for (int i = 0; i < Count(); ++i) {
    const std::string value = ValuePart(i);
    if (value.empty()) continue;
    content += value;
    content += "\r\n";
  }
  return content;
}

}  // namespace trevalle
