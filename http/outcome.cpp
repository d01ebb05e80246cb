#include "http/outcome.h"

namespace trevalle {

bool BodyComplete(const TkxBodyResult& body) {
  if (!IsBodyStatus(body.StatusCode) || body.ReadFailed || body.WriteFailed) return false;
  if (body.TransferSize == 0 || !body.HasDataStream) return true;
  return body.TransferSize == body.BytesTransferred;
}

TkxOutcome ClassifyOutcome(const TkxFinishedState& state) {
  if (!state.ContinueDownload) return TkxOutcome::Declined;
  // Never complete and never "nothing to transfer": the body had nowhere to go.
  if (state.OutputFileFailed) return TkxOutcome::OutputFileError;
  if (state.Succeeded) {
    return state.HasDataStream ? TkxOutcome::Complete : TkxOutcome::NothingToTransfer;
  }
  if (state.SecurityError != 0) return TkxOutcome::SecurityFailure;
  if (IsBodyStatus(state.StatusCode)) return TkxOutcome::ConnectionBroken;
  if (state.StatusCode == -1) return TkxOutcome::NoResponse;
  return TkxOutcome::HTTPStatusError;
}

}  // namespace trevalle
