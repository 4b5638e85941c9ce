#pragma once
// A busy cursor for as long as the window is blocked by a database or
// network call.

namespace vx {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vx
