#pragma once

// Keeps the calling thread's floating-point control state (flush-to-zero, denormals-are-zero,
// rounding) for its lifetime and restores it when it goes, for pool work run on a thread that has
// a mode of its own.
class FloatingPointModeSaver
{
public:
    FloatingPointModeSaver();
    ~FloatingPointModeSaver();

    FloatingPointModeSaver(const FloatingPointModeSaver&) = delete;
    FloatingPointModeSaver& operator=(const FloatingPointModeSaver&) = delete;

private:
    unsigned control = 0;
};
