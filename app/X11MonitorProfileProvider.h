#pragma once

#include "platform/MonitorProfileProvider.h"

// The monitor profile that colour-managed X desktops publish in the root window's _ICC_PROFILE
// property; none on other display platforms or when the property is missing.
class X11MonitorProfileProvider : public MonitorProfileProvider
{
public:
    QByteArray MonitorProfile() const override;
};
