// The hints by which the long stores (the line list, the grid's rows) take
// room ahead of a fill and give back what a fill left unused.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

namespace vcl {

// Room for `more` more elements in `store` (anything with size, reserve and
// data): a hint, capped at 256 MiB at a time, that asks for no memory that
// isn't there.
template <class Store>
void ReserveHint(Store& store, size_t more) noexcept {
  constexpr size_t kMaxBytes = size_t{1} << 28;
  try {
    store.reserve(store.size() + std::min(more, kMaxBytes / sizeof(*store.data())));
  } catch (const std::bad_alloc&) {
  }
}

// Gives back the room of `store` beyond what it holds, when that is more
// than a quarter of it and `slack` elements.
template <class Store>
void ShrinkHint(Store& store, size_t slack) {
  if (store.capacity() > store.size() + store.size() / 4 + slack) store.shrink_to_fit();
}

}  // namespace vcl
