#include "ProjectSettings.h"
