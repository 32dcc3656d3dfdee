#pragma once

struct HostColor;

// The in-memory hosts' colour conversion, the standalone program's arithmetic: RGB to grey as the
// rounded mean, CMYK to RGB in double precision; any other pair of different models leaves out
// untouched. Safe from any thread.
void ConvertTestHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out);
