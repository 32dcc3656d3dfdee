#pragma once

// Result of a task, a job or a whole render: 0 done, 1 cancelled by the user, -1 failed,
// -108 out of memory. Host codes pass through unchanged where drivers return them.
class QMResult
{
public:
    static constexpr int Done = 0;
    static constexpr int Cancelled = 1;
    static constexpr int Failed = -1;
    static constexpr int OutOfMemory = -108;

    constexpr QMResult() = default;
    constexpr QMResult(int code)
        : code(code)
    {
    }

    constexpr operator int() const { return code; }
    constexpr int Code() const { return code; }

    // Maps a host's code: -1, 0, 1 and -108 unchanged, -12100 to -108, -128 to 1, anything else to -1.
    static constexpr QMResult FromHostCode(int host)
    {
        switch (host) {
        case Done:
        case Cancelled:
        case Failed:
        case OutOfMemory:
            return host;
        case -12100:
            return OutOfMemory;
        case -128:
            return Cancelled;
        default:
            return Failed;
        }
    }

private:
    int code = Done;
};

// Folds one task's result into the reduced result: -108 wins over -1, -1 over 1, 1 over 0.
void ReduceRenderResult(QMResult& reduced, QMResult result);

// Folds one resampling job's result in: 1 or -1 make the whole -1, -108 makes it -108; the result
// folded in last prevails.
void ReduceResizeResult(QMResult& combined, QMResult job);
