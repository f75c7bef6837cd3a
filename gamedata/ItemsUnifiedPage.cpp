#include "ItemsUnifiedPage.h"
