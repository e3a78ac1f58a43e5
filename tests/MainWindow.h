#pragma once

#include "app/RSMain.h"
#include "app/RSPCPanel.h"
#include "tests/WidgetTest.h"
#include "transfer/RSMachinePanel.h"

// The main window's two panels, found by their object names.
inline TPCPanel *PC(const TFMain &window)
{
    return Named<TPCPanel>(&window, "PnlPC");
}

inline TMachinePanel *Machine(const TFMain &window)
{
    return Named<TMachinePanel>(&window, "PnlMachine");
}
