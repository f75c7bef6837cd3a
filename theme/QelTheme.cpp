#include "QelTheme.h"
// Implemented with the theme tables; see the helper's work.
