#pragma once
// The install worker: unpacks the payload into the install folder, writes
// the Installed list and the product key, and registers the bridge with the
// chosen hosts. It runs on its own thread and changes the wizard only by
// posting to it.
#include "SetupWizard.h"

namespace kestrum {

// The thread function; the wizard called beginWork before starting it, the
// worker calls endWork last.
void installWorker(CKestrumDlg& wizard, const InstallJob& job);

}  // namespace kestrum
