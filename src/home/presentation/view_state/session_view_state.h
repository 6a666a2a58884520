#pragma once

// The busy flags of the token refresh and the server logout belong to the HTTP client (data); the
// screens that show a logout read the same records.
#include "home/data/datasource/session_states.h"
