#include "platform/core/error.h"

namespace vx {

QString exceptionMessage(const std::exception& e)
{
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

}  // namespace vx
