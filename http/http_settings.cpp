#include "http/http_settings.h"

namespace trevalle {

void TkxOutputFileAttributes::SetComplete(TkxFileAttributes value) {
  if (value == complete_) return;
  complete_ = value;
  Changed();
}

void TkxOutputFileAttributes::SetIncomplete(TkxFileAttributes value) {
  if (value == incomplete_) return;
  incomplete_ = value;
  Changed();
}

void TkxOutputFileAttributes::Assign(const TkxOutputFileAttributes* source) {
  complete_ = source ? source->complete_ : kDefaultComplete;
  incomplete_ = source ? source->incomplete_ : kDefaultIncomplete;
}

}  // namespace trevalle
