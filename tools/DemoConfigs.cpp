/*
 * Writes a fixed table of small text and JSON files under the release root, stopping at the first
 * write that fails, so the files written before it stay on disk.
 */
#include "DemoRelease.h"

// IP-bearing configuration files of the demo release, in the names the
// manager's IP editor looks for. Addresses are loopback or documentation
// addresses only.
bool writeDemoConfigs(const DemoOptions& options, QString* error)
{
    struct DemoConfig
    {
        const char* path;
        QByteArray content;
    };
    // Each content is a run of raw bytes, so the accented letters of Configuration.ini go in as
    // single bytes. Line endings are part of the content and differ between entries, CRLF in some
    // and LF in others. Paths have no leading slash because the loop adds it.
    const DemoConfig configs[] = {
        {"DataServer/localip.txt", "127.0.0.1\r\n"},
        {"DataServer/SQL.ini",
         "[MySQL]\r\nHost=127.0.0.1\r\nPort=3306\r\nUser=qel_demo\r\nDatabase=qel_demo\r\n"},
        {"DataServer/biserver.txt", "# servidor de cobranca de demonstracao\n192.0.2.20 8895\n"},
        {"GameServer/serverip.txt", "192.0.2.10 7514\n"},
        {"GameServer/dataserver.txt", "127.0.0.1 7514\n"},
        {"GameServer/Configuration.ini",
         "[Servidor]\nNome=Mundo de Demonstra\xe7\xe3o\nIP=192.0.2.10\nPorta=8281\n"},
        {"AccountApi/config.json",
         "{\n  \"listen\": \"127.0.0.1\",\n  \"port\": 8080,\n  \"dataServer\": {\n"
         "    \"host\": \"192.0.2.10\",\n    \"port\": 7514\n  }\n}\n"},
        {"Cliente/serverlist.txt", "1\tMundo Demo\t192.0.2.10\t8281\r\n2\tMundo Teste\t192.0.2.11\t8282\r\n"},
    };
    for (const DemoConfig& config : configs) {
        if (!demoWriteFile(options.root + QLatin1Char('/') + QLatin1String(config.path), config.content, error))
            return false;
    }
    return true;
}
