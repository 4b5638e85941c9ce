#pragma once

// The "trace_id" ANAF puts in its answers: a random version-4 UUID in lower-case hex.

#include <string>

namespace vx::sandbox {

// A new trace id; safe to call from several threads.
std::string traceId();

}  // namespace vx::sandbox
