#pragma once
// Whether releases are compared by their date or by their version number.
namespace trevalle {

enum TkxVarnelVersionControl : int {
  byDate = 0,
  byNumber = 1,
};

}  // namespace trevalle
