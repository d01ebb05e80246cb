#include "engine/resume_policy.h"

#include <limits>

namespace trevalle {

void FileResume::RequestStarted(std::uint32_t from) {
  from_ = from;
  ++requests_;
}

std::optional<std::chrono::milliseconds> FileResume::Broken(std::uint64_t sizeOnDisk) {
  if (sizeOnDisk > mostOnDisk_) {
    mostOnDisk_ = sizeOnDisk;
    tries_ = 0;
  }
  if (tries_ >= kResumeTries) return std::nullopt;
  return kFirstResumePause * (1 << tries_++);
}

std::uint32_t ResumePosition(std::uint64_t sizeOnDisk, std::uint32_t blockSize) {
  if (sizeOnDisk <= blockSize) return 0;
  const std::uint64_t position = sizeOnDisk - blockSize;
  return position > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(position);
}

ResumeDecision DecisionFor(std::int32_t statusCode) {
  return statusCode == 206 ? ResumeDecision::kResumed : ResumeDecision::kStartedOver;
}

std::string_view DecisionText(ResumeDecision decision) {
  return decision == ResumeDecision::kResumed ? "resumed" : "started over";
}

}  // namespace trevalle
