#pragma once

// Creates the persistent root object "ZelServiceObject" carrying the process-wide services
// (the back-key service, the ad manager with its ad adapter); does nothing when it already exists.
void CreateServiceObject();
