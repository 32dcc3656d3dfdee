#pragma once

#include <QtGlobal>

// The result of a router step: 0 for success, -1 for failure. A new record holds success.
enum class ResultCode : qint32
{
    Success = 0,
    Failure = -1
};
