#pragma once

#include <string>

// The phone bridge as the ranking tests see it: every call is recorded like the desktop
// bridge's, and the device identifier is whatever the test sets (default "ABC123").
void setTestDeviceId(const std::string& id);
