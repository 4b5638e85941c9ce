#include "anaf-sandbox/traceid.h"

#include <mutex>
#include <random>

namespace vx::sandbox {

std::string traceId()
{
    static std::mutex mutex;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<unsigned> hex(0, 15);
    std::string id = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    for (char& c : id) {
        if (c == 'x') c = "0123456789abcdef"[hex(rng)];
        if (c == 'y') c = "89ab"[hex(rng) % 4];
    }
    return id;
}

}  // namespace vx::sandbox
