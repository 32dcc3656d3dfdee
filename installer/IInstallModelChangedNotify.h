#pragma once

// Listener of the install model, told synchronously about every change of a flag it announces.
class IInstallModelChangedNotify
{
public:
    virtual ~IInstallModelChangedNotify() = default;

    virtual void LicenseAcceptedChanged() = 0;
    virtual void InstallDoneChanged() = 0;
};
