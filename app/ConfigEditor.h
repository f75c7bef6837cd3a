#pragma once

#include <QDialog>

#include "ProjectInfo.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

// Lists every IP address of the release's configuration files and rewrites
// them: one address for another ("Trocar IP"), or all of them for one new
// address ("Aplicar em tudo"). Files are read and written by ProjectScanner.
class ConfigEditor : public QDialog
{
    Q_OBJECT

public:
    ConfigEditor(const ProjectInfo& info, QWidget* parent = nullptr);

    // "Tipo" column of a configuration file, from keywords of its full path.
    static QString configType(const QString& path);

public Q_SLOTS:
    void onChangeIp();
    void onAutoIp();
    void refreshIpList();

private:
    void setupUI();
    void updateStatus(const QString& text, bool ok);
    bool checkNewIp(const QString& text);

    ProjectInfo project;
    QTreeWidget* ipTree = nullptr;
    QLineEdit* oldIpEdit = nullptr;
    QLineEdit* newIpEdit = nullptr;
    QLineEdit* autoIpEdit = nullptr;
    QLabel* statusLabel = nullptr;
};
