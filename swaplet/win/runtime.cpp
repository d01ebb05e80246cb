// Swaplet links no C library, yet the compiler turns array initialisation
// and struct copies into calls to these two. Kept as plain loops: the
// attribute stops the optimiser from turning them back into calls to
// themselves.
#include <cstddef>

extern "C" {

__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memset(void* destination, int value, std::size_t count) {
  auto* out = static_cast<unsigned char*>(destination);
  while (count--) *out++ = static_cast<unsigned char>(value);
  return destination;
}

__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* out = static_cast<unsigned char*>(destination);
  const auto* in = static_cast<const unsigned char*>(source);
  while (count--) *out++ = *in++;
  return destination;
}

}  // extern "C"
