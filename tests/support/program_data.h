#pragma once
// How every window test starts: fresh copies of both databases, the settings
// file pointing at them, message boxes recorded instead of shown, the error
// dialog in place, and a data module pointed at the company copy.
#include <functional>
#include <memory>
#include <string>

#include "app/dmcon.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"

namespace vx::test {

// Fills `dbs` and `boxes` and returns the new data module (also `dmCon`); the
// caller deletes it. `databaseLines` go into the settings file's [database].
TdmCon* startDataModule(const std::string& tag, std::unique_ptr<Databases>& dbs,
                        std::unique_ptr<vx::ui::MessageRecorder>& boxes, const std::string& databaseLines = {});

// Runs `act` on the first visible modal window shown while `open` runs;
// false when none was shown.
bool withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

}  // namespace vx::test
