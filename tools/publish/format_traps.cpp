#include "tools/publish/format_traps.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/publish/quoted.h"
#include "utils/ascii_text.h"

namespace trevalle::publish {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || IsDigit(c); }

bool IsNumberedURLKey(std::string_view name) {
  return name.size() > 4 && name.substr(0, 4) == "#url" &&
         std::all_of(name.begin() + 4, name.end(), IsDigit);
}

bool IsKnownKey(std::string_view name) {
  return name == "#version" || name == "#date" || name == "#message" || name == "#method" ||
         name == "#url" || IsNumberedURLKey(name);
}

// Every place where a key the engine knows stands in the text.
struct KeyOccurrence {
  std::string name;  // lower case
  std::size_t at = 0;
  bool blankBeforeEquals = false;  // "#key =": not the key for the engine
};

std::vector<KeyOccurrence> ScanKeys(std::string_view text) {
  const std::string lower = AsciiLower(text);
  std::vector<KeyOccurrence> found;
  for (std::size_t at = lower.find('#'); at != std::string::npos; at = lower.find('#', at + 1)) {
    std::size_t end = at + 1;
    while (end < lower.size() && IsKeyCharacter(lower[end])) ++end;
    const std::string name = lower.substr(at, end - at);
    if (!IsKnownKey(name)) continue;
    std::size_t equals = end;
    while (equals < lower.size() && (lower[equals] == ' ' || lower[equals] == '\t')) ++equals;
    if (equals < lower.size() && lower[equals] == '=') found.push_back({name, at, equals != end});
  }
  return found;
}

struct Lookup {
  std::string key;
  bool braced = false;
  InfoValue value;
};

class TrapFinder {
 public:
  TrapFinder(std::string_view text, TkxVarnelVersionControl control, const std::vector<FileKeyRead>& read,
             const TkxStringList& files)
      : text_(text), reader_(text), read_(read), files_(files), occurrences_(ScanKeys(text)) {
    Look(control == byNumber ? "#version" : "#date", false);
    Look("#url", false);
    Look("#url0", false);
    int alreadyHeld = 0;
    int numbered = 0;
    for (const FileKeyRead& r : read_) {
      if (r.key == "#url" || r.key == "#url0") {
        alreadyHeld += r.added ? 1 : 0;
      } else {
        ++numbered;
        Look(r.key, false);
      }
    }
    firstNumber_ = alreadyHeld + 1;
    stopKey_ = "#url" + std::to_string(firstNumber_ + numbered);
    Look(stopKey_, false);
    Look("#message", true);
    Look("#method", false);
  }

  std::vector<std::string> Find() {
    ValuesCutShort();
    EmptyValues();
    KeysInsideOtherValues();
    MessageWithoutBraces();
    NumberedKeysNeverRead();
    DroppedDuplicates();
    URLsHoldingEquals();
    UnknownMethod();
    BlanksBeforeEquals();
    RepeatedKeys();
    return std::move(warnings_);
  }

 private:
  void Look(std::string key, bool braced) {
    InfoValue value = reader_.Lookup(key, braced);
    if (!value.found()) return;
    lookedUp_.insert(key);
    lookups_.push_back({std::move(key), braced, std::move(value)});
  }

  void Warn(std::string text) { warnings_.push_back(std::move(text)); }

  // What the value would be if the text went on past its last two characters.
  std::string UncutValue(const Lookup& l) const {
    std::size_t end = l.value.valueBegin;
    while (end < text_.size() && !(l.braced ? text_[end] == '}' : static_cast<unsigned char>(text_[end]) < 32)) {
      ++end;
    }
    return std::string(text_.substr(l.value.valueBegin, end - l.value.valueBegin));
  }

  bool EndsWithCRLF() const { return text_.size() >= 2 && text_.substr(text_.size() - 2) == "\r\n"; }

  // A plain value that lost characters to the missing final CR LF.
  bool CutShort(const Lookup& l) const {
    return !l.braced && !l.value.terminated && !EndsWithCRLF() && UncutValue(l) != l.value.value;
  }

  void ValuesCutShort() {
    for (const Lookup& l : lookups_) {
      if (l.braced && !l.value.terminated) {
        Warn("\"" + l.key + "={\" has no closing \"}\": the value runs to the end of the file, less its last two "
             "characters: " + Quoted(l.value.value));
      } else if (CutShort(l)) {
        Warn("the value of \"" + l.key + "\" is cut short because the file does not end with CR LF (a value never "
             "includes the file's last two characters): " + Quoted(l.value.value) + " is read where the file holds " +
             Quoted(UncutValue(l)));
      }
    }
  }

  void EmptyValues() {
    for (const Lookup& l : lookups_) {
      if (!l.value.value.empty() || CutShort(l)) continue;
      Warn("\"" + l.key + "\" has an empty value, which counts as absent" +
           (l.key == stopKey_ ? std::string(" and ends the file list") : std::string()));
    }
  }

  void KeysInsideOtherValues() {
    for (const Lookup& key : lookups_) {
      for (const Lookup& other : lookups_) {
        if (&key == &other || key.value.keyAt < other.value.valueBegin || key.value.keyAt >= other.value.valueEnd) {
          continue;
        }
        Warn("\"" + key.key + "\" is first found inside the value of \"" + other.key +
             "\", and that is the one the engine reads: " + Quoted(key.value.value));
      }
    }
  }

  void MessageWithoutBraces() {
    const bool braced = std::any_of(lookups_.begin(), lookups_.end(),
                                    [](const Lookup& l) { return l.key == "#message"; });
    const bool written = std::any_of(occurrences_.begin(), occurrences_.end(), [](const KeyOccurrence& o) {
      return o.name == "#message" && !o.blankBeforeEquals;
    });
    if (written && !braced) {
      Warn("\"#message\" is written without braces: only \"#message={...}\" is read, so there is no message");
    }
  }

  std::string NeverReadReason(const std::string& key) const {
    const std::string digits = key.substr(4);
    if (digits.size() > 1 && digits.front() == '0') {
      return "numbers are read without leading zeros";
    }
    const bool beforeStart = digits.size() < 10 && std::stoll(digits) < firstNumber_;
    if (beforeStart) {
      return "the numbered keys start at \"#url" + std::to_string(firstNumber_) + "\", counting on from the " +
             std::to_string(firstNumber_ - 1) + " line(s) already read from \"#url\" and \"#url0\"";
    }
    return "the file list ends at the first missing number, \"" + stopKey_ + "\"";
  }

  void NumberedKeysNeverRead() {
    std::set<std::string> reported;
    for (const KeyOccurrence& o : occurrences_) {
      if (o.blankBeforeEquals || !IsNumberedURLKey(o.name) || o.name == "#url0" || o.name == stopKey_ ||
          lookedUp_.count(o.name) != 0 || !reported.insert(o.name).second) {
        continue;
      }
      Warn("\"" + o.name + "\" is never read: " + NeverReadReason(o.name));
    }
  }

  void DroppedDuplicates() {
    for (const FileKeyRead& r : read_) {
      if (r.added) continue;
      std::string heldBy;
      for (const FileKeyRead& other : read_) {
        if (other.added && other.index == r.index) heldBy = other.key;
      }
      Warn("the line of \"" + r.key + "\" is dropped as a duplicate of the line of \"" + heldBy +
           "\" (lines are compared without regard to case): " + Quoted(r.found.value));
    }
  }

  void URLsHoldingEquals() {
    for (const FileKeyRead& r : read_) {
      if (!r.added) continue;
      const std::string url = files_.NamePart(r.index);
      const std::string target = files_.ValuePart(r.index);
      if (url.find('?') == std::string::npos && target.find('=') == std::string::npos) continue;
      Warn("the line of \"" + r.key + "\" is split at its first \"=\", so its URL is " + Quoted(url) +
           " and its target " + Quoted(target) + "; a URL cannot hold \"=\"");
    }
  }

  void UnknownMethod() {
    for (const Lookup& l : lookups_) {
      const std::string& v = l.value.value;
      if (l.key != "#method" || v.empty() || v == "0" || v == "1" || v == "2") continue;
      const char first = v.front();
      const char* method = first == '1' ? "1" : first == '2' ? "2" : "0";
      Warn("\"#method\" value " + Quoted(v) + " is not 0, 1 or 2: only its first character counts, giving method " +
           method);
    }
  }

  void BlanksBeforeEquals() {
    for (const KeyOccurrence& o : occurrences_) {
      if (!o.blankBeforeEquals) continue;
      Warn("\"" + o.name + " =\" has a blank before \"=\", so it is not the key \"" + o.name + "\"");
    }
  }

  void RepeatedKeys() {
    std::map<std::string, int> counts;
    for (const KeyOccurrence& o : occurrences_) {
      if (!o.blankBeforeEquals) ++counts[o.name];
    }
    for (const Lookup& l : lookups_) {
      const int count = counts[l.key];
      if (count < 2) continue;
      Warn("\"" + l.key + "\" appears " + std::to_string(count) + " times; only the first is read");
    }
  }

  std::string_view text_;
  InfoReader reader_;
  const std::vector<FileKeyRead>& read_;
  const TkxStringList& files_;
  std::vector<KeyOccurrence> occurrences_;
  std::vector<Lookup> lookups_;
  std::set<std::string> lookedUp_;
  long long firstNumber_ = 1;
  std::string stopKey_;
  std::vector<std::string> warnings_;
};

}  // namespace

std::vector<std::string> FindFormatTraps(std::string_view text, TkxVarnelVersionControl control,
                                         const std::vector<FileKeyRead>& read, const TkxStringList& files) {
  return TrapFinder(text, control, read, files).Find();
}

}  // namespace trevalle::publish
