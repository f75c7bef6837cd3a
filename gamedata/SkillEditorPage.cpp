#include "SkillEditorPage.h"
