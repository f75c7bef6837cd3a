#pragma once

#include <QString>

// Label of an equipment position value of ItemList.csv: the single positions
// and two combined values by name, any other value as "%1 — slot especial".
QString itemEquipPosLabel(int pos);
