// Process-wide heap counters, kept by alloc_count.cpp while counting is on.
// Memory allocated before counting started and freed while it runs makes
// the live figure smaller, never larger.
#pragma once

void StartCounting(); // from zero: allocations, live and peak bytes
void StopCounting();
long AllocationCount(); // allocations (malloc, calloc, realloc, ...)
long LiveBytes();       // bytes allocated and not yet freed
long PeakBytes();       // most bytes live at once
