#include "AccountPanel.h"
