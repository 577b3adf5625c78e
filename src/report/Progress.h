#pragma once
#include <functional>

// Told before each page of a long output (printing, exports): progress(page, pages)
// returning false stops the output.
using Progress = std::function<bool(int page, int pages)>;

// True when there is no progress to report to, or when it says go on.
inline bool goOn(const Progress &progress, int page, int pages) { return !progress || progress(page, pages); }
