#pragma once

// One lineage of a class's skill tree: eight consecutive skill ids.
struct SkillLineage
{
    int classId;
    const char* className;   // UTF-8
    const char* lineageName; // UTF-8
    int firstSkillId;
    int lastSkillId;         // inclusive
};
