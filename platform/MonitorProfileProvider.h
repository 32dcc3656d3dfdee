#pragma once

#include <QByteArray>

// Where the monitor's ICC profile comes from.
class MonitorProfileProvider
{
public:
    virtual ~MonitorProfileProvider() = default;

    // The profile's bytes; empty when the monitor has none, which stands for sRGB.
    virtual QByteArray MonitorProfile() const = 0;
};
