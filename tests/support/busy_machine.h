#pragma once

// How long a test's wait on the event loop may take on a machine with every core busy (several
// builds and test runs at once). A wait ends as soon as its event has come, so the long limit
// costs time only in a run that fails anyway.
inline constexpr int busyMachineLimitMs = 60000;
