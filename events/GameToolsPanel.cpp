#include "GameToolsPanel.h"
