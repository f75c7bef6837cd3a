#include "ServerManager.h"
