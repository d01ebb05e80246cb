#pragma once
// How a finished transfer is judged: whether its body is complete, and
// which single outcome it is reported as.
#include <cstdint>

namespace trevalle {

inline bool IsBodyStatus(std::int32_t statusCode) { return statusCode == 200 || statusCode == 206; }

struct TkxBodyResult {
  std::int32_t StatusCode = -1;
  std::uint32_t TransferSize = 0;  // announced length; 0 when none was
  std::uint32_t BytesTransferred = 0;
  bool HasDataStream = false;
  bool ReadFailed = false;   // the read loop ended by a failed read
  bool WriteFailed = false;  // a block could not be written completely
};

// A 200 or 206 body that was read and written to its end, and that has the
// announced length when one was announced. A failed read or write never
// counts as the end of a body, with or without a length.
bool BodyComplete(const TkxBodyResult& body);

enum class TkxOutcome {
  Declined,           // OnTransferDeclined
  NothingToTransfer,  // OnTransferUnfinished, OnNothingToTransfer
  Complete,           // OnTransferComplete
  ConnectionBroken,   // OnConnectionBroken, OnTransferUnfinished
  NoResponse,         // OnNoResponse, OnTransferUnfinished
  HTTPStatusError,    // OnHTTPStatusError, OnTransferUnfinished
  OutputFileError,    // OnOutputFileError, OnTransferUnfinished
  SecurityFailure,    // OnSecurityFailure, OnTransferUnfinished
};

struct TkxFinishedState {
  bool ContinueDownload = true;
  bool Succeeded = false;
  bool HasDataStream = false;
  std::int32_t StatusCode = -1;
  bool OutputFileFailed = false;  // the output file could not be opened
  // The network library's error when the connection was refused for its
  // security (http/security_failure.h); 0 otherwise.
  std::uint32_t SecurityError = 0;
};

TkxOutcome ClassifyOutcome(const TkxFinishedState& state);

}  // namespace trevalle
