#include "SettingsPage.h"
