#pragma once

// Closes fd on a thread of its own where one can be started, else at once. The last descriptor of
// a file that has lost its name frees the file's blocks and cached pages when it is closed, which
// takes a while for a large file; the caller does not wait for it. A negative fd is ignored.
void CloseInBackground(int fd);
