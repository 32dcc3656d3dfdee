#pragma once

#include "app/ApplicationMain.h"
#include "app/StandaloneHostAdapter.h"
#include "app/Velarix3MainWindow.h"

// An adapter with a main window over it, joined as the program joins them.
template <typename Adapter = StandaloneHostAdapter>
struct AdapterWithWindow
{
    AdapterWithWindow()
        : window(&adapter)
    {
        ConnectMainWindow(adapter, window);
    }

    Adapter adapter;
    Velarix3MainWindow window;
};
