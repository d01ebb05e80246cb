#include "swaplet/win/journal.h"

namespace trevalle::swaplet::win {
namespace {

constexpr wchar_t kMarker[] = L"Swaplet journal 1";
constexpr wchar_t kEnd[] = L"end";
constexpr wchar_t kCommit[] = L"commit";
constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr std::size_t kFields = 11;

bool Equals(const wchar_t* text, std::size_t length, const wchar_t* word) {
  std::size_t i = 0;
  for (; i < length; ++i)
    if (word[i] != text[i]) return false;
  return word[i] == 0;
}

void AppendField(WideText& text, const Path& path) { text.Append(L'\t').Append(path.c_str(), path.size()); }

bool ReadHex(const wchar_t* text, std::size_t length, DWORD& value) {
  if (length != 8) return false;
  value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    const DWORD digit = c >= L'0' && c <= L'9' ? static_cast<DWORD>(c - L'0')
                        : c >= L'A' && c <= L'F' ? static_cast<DWORD>(c - L'A' + 10)
                                                 : 16;
    if (digit > 15) return false;
    value = value << 4 | digit;
  }
  return true;
}

}  // namespace

JournalWriter::JournalWriter() { text_.Append(kMarker).Append(kLineEnd); }

void JournalWriter::Add(const SwapItem& item) {
  text_.Append(static_cast<wchar_t>(item.kind)).Append(L'\t').Append(!item.existed ? L'0' : item.keepInPlace ? L'2' : L'1').Append(L'\t');
  text_.AppendHex(item.originalAttributes).Append(L'\t').AppendHex(item.finalAttributes);
  const Path* fields[] = {&item.target, &item.source, &item.staged, &item.kept, &item.backup, &item.valueName,
                          &item.oldValue};
  for (const Path* field : fields) AppendField(text_, *field);
  text_.Append(kLineEnd);
  ++count_;
}

bool JournalWriter::Write(const Path& path) {
  text_.Append(kEnd).Append(kLineEnd);
  if (!text_.ok()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return WriteDurably(path, text_.data(), static_cast<DWORD>(text_.size() * sizeof(wchar_t)));
}

bool MarkCommitting(const Path& path) {
  WideText line;
  line.Append(kCommit).Append(kLineEnd);
  return line.ok() && AppendDurably(path, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
}

bool Journal::Load(const Path& path) {
  file_ = ReadWholeFile(path);
  if (!file_.data) return false;
  return Parse(reinterpret_cast<const wchar_t*>(file_.text()), file_.size / sizeof(wchar_t));
}

bool Journal::Parse(const wchar_t* text, std::size_t length) {
  text_ = text;
  length_ = length;
  count_ = 0;
  state_ = State::kIncomplete;
  // At most one item per line end.
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i + 1 < length; ++i)
    if (text[i] == L'\r' && text[i + 1] == L'\n') ++lineEnds;
  lines_ = AllocateHeapBlock((lineEnds + 1) * 2 * sizeof(std::size_t));
  if (!lines_) return false;
  auto* lines = static_cast<std::size_t*>(lines_.get());

  bool marked = false;
  bool ended = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (text[i] != L'\r' || text[i + 1] != L'\n') continue;
    const wchar_t* line = text + start;
    const std::size_t lineLength = i - start;
    if (!marked) {
      marked = Equals(line, lineLength, kMarker);
      if (!marked) return false;
    } else if (Equals(line, lineLength, kEnd)) {
      ended = true;
      state_ = State::kApplying;
    } else if (ended && Equals(line, lineLength, kCommit)) {
      state_ = State::kCommitting;
    } else if (!ended) {
      lines[2 * count_] = start;
      lines[2 * count_ + 1] = i;
      ++count_;
    }
    start = i + 2;
  }
  return marked;
}

bool Journal::Item(std::size_t i, SwapItem& out) const {
  if (i >= count_) return false;
  const auto* lines = static_cast<const std::size_t*>(lines_.get());
  const wchar_t* line = text_ + lines[2 * i];
  const std::size_t length = lines[2 * i + 1] - lines[2 * i];
  const wchar_t* fields[kFields];
  std::size_t lengths[kFields];
  std::size_t field = 0;
  std::size_t start = 0;
  for (std::size_t p = 0; p <= length; ++p) {
    if (p < length && line[p] != L'\t') continue;
    if (field == kFields) return false;
    fields[field] = line + start;
    lengths[field] = p - start;
    ++field;
    start = p + 1;
  }
  if (field != kFields || lengths[0] != 1 || lengths[1] != 1) return false;
  if (fields[0][0] != static_cast<wchar_t>(ItemKind::kFile) && fields[0][0] != static_cast<wchar_t>(ItemKind::kFont))
    return false;
  out.kind = static_cast<ItemKind>(fields[0][0]);
  out.existed = fields[1][0] != L'0';
  out.keepInPlace = fields[1][0] == L'2';
  if (!ReadHex(fields[2], lengths[2], out.originalAttributes) || !ReadHex(fields[3], lengths[3], out.finalAttributes))
    return false;
  Path* paths[] = {&out.target, &out.source, &out.staged, &out.kept, &out.backup, &out.valueName, &out.oldValue};
  for (std::size_t p = 0; p < 7; ++p) {
    paths[p]->Clear();
    paths[p]->Append(fields[4 + p], lengths[4 + p]);
    if (!paths[p]->ok()) return false;
  }
  return true;
}

}  // namespace trevalle::swaplet::win
