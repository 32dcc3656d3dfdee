#pragma once

// Switches flush-to-zero and denormals-are-zero off for the calling thread.
void KeepDenormals();
