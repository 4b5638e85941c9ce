// The one failure a reader of outside input may raise: a vx::Error that says why.
#pragma once

#include <cstdlib>

#include "platform/core/error.h"

namespace vx::fuzz {

// Whose text the error carries: ours always says why; ANAF's own text (which we pass on) may be empty.
enum class ErrorText { Ours, MayBeEmpty };

// Runs f; true when it raised a vx::Error. Any other exception leaves the target (libFuzzer reports it), and an
// error of ours without a message aborts.
template <typename F>
bool expectOnlyVxErrors(F&& f, ErrorText text = ErrorText::Ours)
{
    try {
        f();
        return false;
    } catch (const vx::Error& e) {
        if (e.message().isEmpty() && text == ErrorText::Ours) std::abort();
        return true;
    }
}

}  // namespace vx::fuzz
