#pragma once

// The loopback HTTP server is shared with the local content server; tests keep this include.
#include "loopback_http/loopback_server.h"
