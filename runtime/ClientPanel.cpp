#include "ClientPanel.h"
