/*
 * Turns an equipment position number into its display text by exact match, so a sum of positions
 * without a case of its own is not split up: 6, though 2 + 4, becomes "6 — slot especial".
 */
#include "ItemEquipPos.h"

QString itemEquipPosLabel(int pos)
{
    switch (pos) {
    case 0:
        return QStringLiteral("0 — Consumível / uso / face");
    case 1:
        return QStringLiteral("1 — Arma ou corpo base");
    case 2:
        return QStringLiteral("2 — Armadura (peito)");
    case 4:
        return QStringLiteral("4 — Calça");
    case 8:
        return QStringLiteral("8 — Luva");
    case 16:
        return QStringLiteral("16 — Bota");
    case 32:
        return QStringLiteral("32 — Elmo");
    case 64:
        return QStringLiteral("64 — Brinco");
    case 128:
        return QStringLiteral("128 — Colar");
    case 192:
        return QStringLiteral("192 — Montaria / pet");
    case 256:
        return QStringLiteral("256 — Escudo");
    default:
        return QStringLiteral("%1 — slot especial").arg(pos);
    }
}
