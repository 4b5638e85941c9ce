#include "actions_fixture.h"
