#include "ServerPanel.h"
