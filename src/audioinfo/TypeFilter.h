#pragma once

namespace kw {

// The file type the list shows.
enum class TypeFilter { Wav, Mp3, Ogg, Mpc, Lossless };
inline constexpr int kTypeFilterCount = static_cast<int>(TypeFilter::Lossless) + 1;

}  // namespace kw
