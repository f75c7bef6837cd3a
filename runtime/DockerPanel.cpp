#include "DockerPanel.h"
