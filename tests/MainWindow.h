#pragma once

#include "app/window/RSMachinePanel.h"
#include "app/window/RSMain.h"
#include "app/window/RSPCPanel.h"
#include "tests/WidgetTest.h"

// The main window's two panels, found by their object names.
inline TPCPanel *PC(const TFMain &window)
{
    return Named<TPCPanel>(&window, "PnlPC");
}

inline TMachinePanel *Machine(const TFMain &window)
{
    return Named<TMachinePanel>(&window, "PnlMachine");
}
