#pragma once

#include <QList>

class IInstallModelChangedNotify;

// What the user decided so far and what the installation did: the licence accepted, the
// installation done, an error reported. Listeners hear every change in registration order.
class InstallModel
{
public:
    // Appends the listener unless it is listed already.
    void AddListener(IInstallModelChangedNotify* listener);

    bool IsLicenseAccepted() const { return licenseAccepted; }
    bool IsInstallDone() const { return installDone; }
    bool HasError() const { return error; }

    // Set the flag and, only when its value changes, tell every listener.
    void SetLicenseAccepted(bool accepted);
    void SetInstallDone(bool done);
    // Sets the flag and tells nobody.
    void SetError(bool failed);

private:
    bool licenseAccepted = false;
    bool installDone = false;
    bool error = false;
    QList<IInstallModelChangedNotify*> listeners;
};
