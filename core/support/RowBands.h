#pragma once

#include <cstddef>
#include <functional>

// Calls work(top, bottom) on bands of the rows [top, bottom) that cover each row once. Rows of more
// than a few megabytes in all are shared out in bands of about a megabyte among the worker pool's
// free threads and this one, which does whatever no free thread takes; fewer go in one call on this
// thread. For the large copies that a render's first tile waits for.
void ForEachRowBand(int top, int bottom, size_t rowBytes, const std::function<void(int, int)>& work);
