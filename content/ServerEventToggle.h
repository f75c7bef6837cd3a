#pragma once

#include <QString>

// One persistent event flag of gameconfig_v2.xml: a "0"/"1" attribute of an
// element directly under the root <configs>.
struct ServerEventToggle
{
    QString id;           // how the page finds the flag
    QString title;        // "Evento" column
    QString description;  // "Descricao" column, start of the tooltip
    QString note;         // operator hint, shown after "GM: "
    QString xmlElement;   // tag of the root's child element
    QString xmlAttribute; // attribute of that element holding the value
    bool enabled = false;
};
