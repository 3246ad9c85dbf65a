#pragma once

namespace kw {

// The four forms of the main window's title.
enum class TitleMode { Plain, Progress, Finished, Playing };

}  // namespace kw
