#include "ItemEditorPage.h"
