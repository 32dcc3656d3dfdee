#pragma once

// Takes the process-wide preview re-entry counter for its lifetime, which keeps the preview's pixel
// fetches and the navigator's painting from nesting. When the counter was already taken the guard
// backs off at once and Taken() is false. GUI thread only.
class PreviewReentryGuard
{
public:
    PreviewReentryGuard();
    ~PreviewReentryGuard();
    PreviewReentryGuard(const PreviewReentryGuard&) = delete;
    PreviewReentryGuard& operator=(const PreviewReentryGuard&) = delete;

    bool Taken() const { return taken; }

private:
    bool taken;
};
