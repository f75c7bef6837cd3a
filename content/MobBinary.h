#pragma once

// Built-in values of the game's mob drop code.
class MobBinary
{
public:
    // The built-in drop divisor of drop slot 0..63 (400 for any other slot):
    // the roll a slot's item must win before the global tax applies.
    static inline int fixDropTax(int slot)
    {
        static const int table[64] = {
            400,   400,   400,   400,   400,   400,   400,   400,   // 0-7
            4,     4,     4,     4,                                 // 8-11
            900,   900,   900,   900,                               // 12-15
            20000, 20000, 20000, 20000, 20000, 20000,               // 16-21
            35,    35,                                              // 22-23
            1500,  1500,  1500,  1500,  1500,  1500,  1500,  1500,  // 24-31
            1500,  1500,  1500,  1500,  1500,  1500,  1500,  1500,  // 32-39
            1500,  1500,  1500,  1500,  1500,  1500,  1500,  1500,  // 40-47
            3000,  3000,  3000,  3000,  3000,  3000,  3000,  3000,  // 48-55
            1,     35,    500,   2500,                              // 56-59
            5000,  5000,  10000, 20000,                             // 60-63
        };
        if (slot < 0 || slot >= 64)
            return 400;
        return table[slot];
    }

private:
    MobBinary() = delete;
};
