#pragma once

// Which way the weights of the menu bar position table run along the bar, left to right.
// Descending: smaller weights sit further right (the clock usually has the smallest).

namespace quorvane::sim {

enum class WeightOrder { descending, ascending };

}  // namespace quorvane::sim
