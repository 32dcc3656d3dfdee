#pragma once

#include <QMutex>

// One compiled-in resource set (the functions that the resource compiler generates for a .qrc).
// Qt keeps a single registration per set however often it is registered, so a plain cleanup
// would also remove the registration that start-up made. Here every Init is counted and the
// set is unregistered only by the Cleanup that balances the first Init.
class ResourceSet
{
public:
    using Function = int (*)();

    // The owner of the .qrc installs its generated init and cleanup functions; until then Init
    // and Cleanup only count.
    void SetFunctions(Function init, Function cleanup);

    void Init();
    void Cleanup();

private:
    QMutex mutex;
    int registrations = 0;
    Function initFunction = nullptr;
    Function cleanupFunction = nullptr;
};
