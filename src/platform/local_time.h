// The wall clock as people read it, for records that say when something
// happened.
#pragma once

#include <string>

// Local date and time as "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText();
