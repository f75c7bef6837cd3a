#include "DemoRelease.h"

#include "TestFiles.h"

// The demo generator's own file helpers live beside its main(); these stand
// in for them in the tests that run parts of the generator.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    if (TestFiles::write(path, data))
        return true;
    *error = QStringLiteral("Falha ao gravar %1").arg(path);
    return false;
}

bool demoWriteScript(const QString& path, const QByteArray& body, QString* error)
{
    return demoWriteFile(path, "#!/bin/bash\n" + body, error);
}
