#pragma once

#include "app/StandaloneHostAdapter.h"
#include "app/Velarix3MainWindow.h"

// An adapter with a main window over it, set as the adapter's main window.
template <typename Adapter = StandaloneHostAdapter>
struct AdapterWithWindow
{
    AdapterWithWindow()
        : window(&adapter)
    {
        adapter.SetMainWindow(&window);
    }

    Adapter adapter;
    Velarix3MainWindow window;
};
