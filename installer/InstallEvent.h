#pragma once

// The events an installation sends to its progress sink.
enum class InstallEvent
{
    ItemStarted = 0,
    ItemFinished = 1,
    InstallationFinished = 2,
    Error = 3,
    ProgressTick = 4,
    StatusTextChanged = 5
};
